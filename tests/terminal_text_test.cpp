// What a rejected field may put on a live terminal. The C1 rows are worked by hand from the
// UTF-8 encoding; the same rule is compared with Python's own decoder over every sequence of up
// to three bytes and many longer ones in terminal/show_text_oracle.py.
#include "terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace calgrid {
namespace {

std::string Shown(std::string_view text) {
  std::string shown;
  ShowControlCharacters(text, [&](std::string_view piece) { shown += piece; });
  return shown;
}

TEST(TerminalText, ControlCharactersShowAsVisibleText) {
  const struct {
    const char* label;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "Bad number - x", "Bad number - x"},
      {"escape", "\x1b[2J", "^[[2J"},
      {"bell", "a\ab", "a^Gb"},
      {"null", std::string("\0", 1), "^@"},
      {"last C0", "\x1f", "^_"},
      {"delete", "\x7f", "^?"},
      {"line ends", "\r\n", "^M^J"},
      {"tab goes as typed", "5\t2012", "5\t2012"},
      // C1 controls, written in UTF-8 (C2 80 to C2 9F) or as lone bytes 0x80 to 0x9F.
      {"CSI in UTF-8",
       "\xc2\x9b"
       "31mRED",
       "M-^[31mRED"},
      {"OSC in UTF-8",
       "\xc2\x9d"
       "2x\x07",
       "M-^]2x^G"},
      {"first and last C1 in UTF-8", "\xc2\x80\xc2\x9f", "M-^@M-^_"},
      {"lone C1 bytes", "\x80\x9b\x9f\xff", "M-^@M-^[M-^_\xff"},
      // Everything else that is well-formed passes whole, whatever bytes it holds.
      {"no-break space", "\xc2\xa0", "\xc2\xa0"},
      {"e acute, euro, n-ary sum", "\xc3\xa9\xe2\x82\xac\xe2\x88\x91",
       "\xc3\xa9\xe2\x82\xac\xe2\x88\x91"},
      {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"Latin-1 letters alone", "\xe9t\xe9", "\xe9t\xe9"},
      // Not well-formed: the lead byte passes alone, and each byte after it is looked at anew.
      {"cut short at the end", "\xe2\x82", "\xe2M-^B"},
      {"cut short by a letter", "\xf0\x9f\x98x", "\xf0M-^_M-^Xx"},
      {"cut short by a C1 control", "\xe2\xc2\x9b", "\xe2M-^["},
      {"overlong ESC", "\xc0\x9b", "\xc0M-^["},
      {"overlong three bytes", "\xe0\x80\x9b", "\xe0M-^@M-^["},
      {"surrogate", "\xed\xa0\x80", "\xed\xa0M-^@"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xf4M-^PM-^@M-^@"},
      {"never a lead", "\xf5\x80", "\xf5M-^@"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.label;
}

}  // namespace
}  // namespace calgrid
