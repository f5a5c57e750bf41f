// What a rejected field may put on a live terminal.
#include "terminal_text.h"

#include <gtest/gtest.h>

namespace calgrid {
namespace {

TEST(TerminalText, ControlCharactersShowInCaretNotation) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Bad number - x", "Bad number - x"},
      {"\x1b[2J", "^[[2J"},
      {"a\ab", "a^Gb"},
      {std::string("\0", 1), "^@"},
      {"\x1f", "^_"},
      {"\x7f", "^?"},
      {"\r\n", "^M^J"},
      {"5\t2012", "5\t2012"},            // tab goes as typed
      {"\x80\x9b\xff", "\x80\x9b\xff"},  // so do the bytes 128 to 255
  };
  for (const auto& c : cases) EXPECT_EQ(ShowControlCharacters(c.text), c.shown);
}

}  // namespace
}  // namespace calgrid
