#!/usr/bin/env python3
"""Compares what the program shows of a text on a terminal with a reading of the same rule that
rests on Python's own UTF-8 decoder, over every text of one to three bytes, every four-byte text
made of bytes at the edges of the encoding's ranges, and a seeded random set of longer texts.

Python decides what is well-formed: with errors="surrogateescape" a byte outside any well-formed
sequence decodes to U+DC80..U+DCFF, so U+0080..U+009F are the C1 controls written in UTF-8 and
U+DC80..U+DC9F the lone C1 bytes. Usage: show_text_oracle.py FILTER."""
import concurrent.futures
import itertools
import os
import random
import struct
import subprocess
import sys
import time


def caret(code):
    return "^" + chr(code ^ 0x40)


SHOWN = {code: caret(code) for code in range(0x20) if code != 0x09}
SHOWN[0x7F] = caret(0x7F)
for code in range(0x80, 0xA0):
    SHOWN[code] = "M-" + caret(code - 0x80)
    SHOWN[0xDC00 + code] = "M-" + caret(code - 0x80)


def expected(text):
    return text.decode("utf-8", "surrogateescape").translate(SHOWN).encode("utf-8", "surrogateescape")


# Follows each text for one decoding pass over them all: a printable character that passes as
# typed, ends any ill-formed tail of the text before it and begins no sequence, so that the
# decoding of the joined texts is the joined decodings.
SEPARATOR = b"|"

# Every byte at an edge of a range of the encoding, and a few others.
EDGES = bytes([0x00, 0x09, 0x0A, 0x1B, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0x8F, 0x90, 0x9B,
               0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
               0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF])


def every_text(length, first_bytes=range(256), alphabet=range(256)):
    """Every text of length bytes, the first from first_bytes and the others from alphabet, in
    one run of bytes, laid out column by column so that millions of texts take no Python loop."""
    first, alphabet = bytes(first_bytes), bytes(alphabet)
    rest = len(alphabet) ** (length - 1)
    count = len(first) * rest
    data = bytearray(count * length)
    data[0::length] = b"".join(bytes([f]) * rest for f in first)
    for k in range(1, length):
        repeat = len(alphabet) ** (length - 1 - k)
        column = b"".join(bytes([a]) * repeat for a in alphabet)
        data[k::length] = column * (count // len(column))
    return {length: bytes(data)}


def random_texts(count, seed=9):
    """Texts of characters from every range, lone bytes and cut-short sequences, mixed; by length."""
    rng = random.Random(seed)
    ranges = [(0x00, 0x7F), (0x80, 0x9F), (0xA0, 0x7FF), (0x800, 0xD7FF), (0xE000, 0xFFFF),
              (0x10000, 0x10FFFF)]

    def piece():
        kind = rng.randrange(4)
        if kind == 0:
            return bytes([rng.randrange(256)])
        encoded = chr(rng.randint(*rng.choice(ranges))).encode()
        return encoded[: rng.randrange(1, len(encoded) + 1)] if kind == 1 else encoded

    batches = {}
    for _ in range(count):
        text = b"".join(piece() for _ in range(rng.randrange(1, 12)))
        batches.setdefault(len(text), []).append(text)
    return {length: b"".join(texts) for length, texts in batches.items()}


def texts_of(batches):
    for length, data in sorted(batches.items()):
        yield from (data[i: i + length] for i in range(0, len(data), length))


def each_followed_by_separator(batches):
    parts = []
    for length, data in sorted(batches.items()):
        count = len(data) // length
        joined = bytearray(count * (length + 1))
        for k in range(length):
            joined[k:: length + 1] = data[k::length]
        joined[length:: length + 1] = SEPARATOR * count
        parts.append(joined)
    return b"".join(parts)


def run(program, batches, framed):
    data = b"".join(struct.pack("<II", length, len(texts) // length) + texts
                    for length, texts in sorted(batches.items()))
    args = [program] if framed else [program, SEPARATOR]
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def mismatches(program, batches):
    out = run(program, batches, framed=True)
    offset = 0
    for text in texts_of(batches):
        (size,) = struct.unpack_from("<I", out, offset)
        shown = out[offset + 4: offset + 4 + size]
        offset += 4 + size
        if shown != expected(text):
            yield text, shown


def check(program, label, make, *args):
    """Shows one batch of texts both ways; gives the number of texts and the first mismatches."""
    batches = make(*args)
    shown = run(program, batches, framed=False)
    count = sum(len(data) // length for length, data in batches.items())
    if shown == expected(each_followed_by_separator(batches)):
        return label, count, []
    lines = [f"{label}: {text.hex(' ')} shown as {got!r}, expected {expected(text)!r}"
             for text, got in itertools.islice(mismatches(program, batches), 10)]
    return label, count, lines or [f"{label}: the texts differ joined, though none does alone"]


def main():
    program = sys.argv[1]
    jobs = [("every text of 1 byte", every_text, 1),
            ("every text of 2 bytes", every_text, 2)]
    jobs += [("every text of 3 bytes", every_text, 3, range(f, f + 16)) for f in range(0, 256, 16)]
    jobs += [("every text of 4 bytes from the edge bytes", every_text, 4, EDGES, EDGES),
             ("random texts of up to 44 bytes", random_texts, 200_000)]
    start, counts, failures = time.monotonic(), {}, []
    workers = min(4, len(os.sched_getaffinity(0)))
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        for job in [pool.submit(check, program, *job) for job in jobs]:
            label, count, lines = job.result()
            counts[label] = counts.get(label, 0) + count
            failures += lines
    for label, count in counts.items():
        print(f"{label}: {count:,} texts")
    for line in failures:
        print(line)
    print(f"{sum(counts.values()):,} texts in {time.monotonic() - start:.1f} s, {workers} at a time")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
