#!/usr/bin/python3
"""A rejected field on a terminal, read back through an independent terminal emulator. The
program runs on a pseudo-terminal; everything it writes there is fed into pyte, which acts on
ESC sequences and on the C1 controls CSI and OSC (U+009B and U+009D written in UTF-8, or on an
8-bit terminal the single bytes 0x9B and 0x9D). Each case checks the screen that results: the
message's row reads as the text shown, every cell of it in the default colours and style, the
cursor at the start of the next row in the default style, and nothing else changed: the rows
drawn before, the title, the modes, the margins and the character sets.

Usage: screen_test.py PROGRAM. CALGRID_TEST_PROGRAM, when set, names another build of the
program, and CALGRID_TEST_WRAPPER a command put before it (valgrind, or an emulator)."""
import os
import select
import subprocess
import sys
import time
import unittest

import pyte

UTF8, EIGHT_BIT = "UTF-8", "8-bit"

# (what the field does raw, arguments, exit status, the message's row as shown, terminal)
CASES = [
    ("ESC: red from here on", [b"\x1b[31mRED", b"2012"], 1, "^[[31mRED", UTF8),
    ("ESC: clears the screen", [b"\x1b[2J", b"2012"], 1, "^[[2J", UTF8),
    ("ESC: cursor home, then hidden", [b"\x1b[H\x1b[?25l"], 1, "^[[H^[[?25l", UTF8),
    ("ESC: sets the title", [b"\x1b]2xowned\x07"], 1, "^[]2xowned^G", UTF8),
    ("ESC: line drawing set", [b"\x1b(0\x0eqqq"], 1, "^[(0^Nqqq", EIGHT_BIT),
    ("U+009B: red from here on", [b"\xc2\x9b31mRED", b"2012"], 1, "M-^[31mRED", UTF8),
    ("U+009B: clears the screen", [b"\xc2\x9b2J", b"2012"], 1, "M-^[2J", UTF8),
    ("U+009B in the second field", [b"5", b"\xc2\x9b2J"], 2, "M-^[2J", UTF8),
    ("U+009D: title up to U+009C", [b"\xc2\x9d2xowned\xc2\x9c"], 1, "M-^]2xownedM-^\\", UTF8),
    ("U+009D: swallows the line end", [b"\xc2\x9d2x"], 1, "M-^]2x", UTF8),
    ("0x9B: red from here on", [b"\x9b31mRED", b"2012"], 1, "M-^[31mRED", EIGHT_BIT),
    ("0x9B: clears the screen", [b"\x9b2J"], 1, "M-^[2J", EIGHT_BIT),
    ("0x9D: sets the title", [b"\x9d2xowned\x07"], 1, "M-^]2xowned^G", EIGHT_BIT),
    ("0x9B on a UTF-8 terminal", [b"\x9b31mRED"], 1, "M-^[31mRED", UTF8),
    ("BEL", [b"5\x07"], 1, "5^G", UTF8),
    ("backspace: overwrites the number", [b"12\x08\x08ab"], 1, "12^H^Hab", UTF8),
    ("carriage return: overwrites the message", [b"x\rOops", b"2012"], 1, "x^MOops", UTF8),
    ("e acute and euro pass as typed", ["\u00e9\u20ac".encode(), b"2012"], 1, "\u00e9\u20ac", UTF8),
]

COLUMNS, LINES = 80, 24
# Rows that stand on the screen before the program runs; the message goes on the row below.
DRAWN_BEFORE = [f"row {row} drawn before the program ran, in the default colours"
                for row in range(6)]
DEFAULT_STYLE = pyte.screens.Char(" ")[1:]


def program_command():
    wrapper = os.environ.get("CALGRID_TEST_WRAPPER", "").split()
    return wrapper + [os.environ.get("CALGRID_TEST_PROGRAM") or PROGRAM]


def run_on_terminal(args, timeout=120):
    """Runs the program with the three standard streams on a fresh pseudo-terminal; gives its
    exit status and every byte it wrote there."""
    master, slave = os.openpty()
    child = subprocess.Popen(program_command() + args, stdin=slave, stdout=slave, stderr=slave,
                             start_new_session=True)
    os.close(slave)
    written, deadline = bytearray(), time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not select.select([master], [], [], 1)[0]:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the terminal's last user has gone
            break
        if not chunk:
            break
        written += chunk
    else:
        child.kill()
    status = child.wait()
    os.close(master)
    return status, bytes(written)


def state(screen):
    return {"rows": [[screen.buffer[y][x] for x in range(COLUMNS)] for y in range(LINES)],
            "title": screen.title, "icon name": screen.icon_name, "modes": set(screen.mode),
            "margins": screen.margins, "character set": screen.charset,
            "G0": screen.g0_charset, "G1": screen.g1_charset}


class RejectedFieldOnTerminal(unittest.TestCase):
    def test_field_is_shown_and_leaves_the_terminal_as_it_was(self):
        for label, args, status, shown, kind in CASES:
            with self.subTest(label, terminal=kind):
                screen = pyte.Screen(COLUMNS, LINES)
                stream = pyte.ByteStream(screen)
                if kind == EIGHT_BIT:
                    stream.select_other_charset("@")
                stream.feed("".join(row + "\r\n" for row in DRAWN_BEFORE).encode())
                before = state(screen)

                exit_status, written = run_on_terminal(args)
                stream.feed(written)
                after = state(screen)

                self.assertEqual(exit_status, status, written)
                row = len(DRAWN_BEFORE)
                cells = after["rows"][row]
                self.assertEqual("".join(c.data for c in cells).rstrip(), "Bad number - " + shown)
                self.assertEqual([tuple(c[1:]) for c in cells], [DEFAULT_STYLE] * COLUMNS)
                self.assertEqual((screen.cursor.x, screen.cursor.y), (0, row + 1))
                self.assertEqual(tuple(screen.cursor.attrs[1:]), DEFAULT_STYLE)
                self.assertFalse(screen.cursor.hidden)
                after["rows"][row] = before["rows"][row]
                self.assertEqual(after, before)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
