// A field as a terminal is to be shown it: control characters in caret notation, the rest as
// typed.
#include "terminal_text.h"

#include <array>

namespace calgrid {
namespace {

// 0 -> ^@, 27 -> ^[, 31 -> ^_, 127 -> ^?: the code with bit 6 flipped names a printable
// character for every C0 code and for DEL.
void AppendCaretForm(TextBuffer& shown, unsigned char code) {
  const std::array<char, 2> caretForm = {'^', static_cast<char>(code ^ 0x40)};
  AppendText(shown, {caretForm.data(), caretForm.size()});
}

constexpr bool IsC1(unsigned char code) {
  return code >= 0x80 && code <= 0x9F;
}

}  // namespace

void AppendShownText(TextBuffer& shown, std::string_view text) {
  constexpr unsigned char Delete = 0x7F;
  while (!text.empty()) {
    const std::size_t length = WellFormedLength(text);
    const std::size_t taken = length == 0 ? 1 : length;
    const auto first = static_cast<unsigned char>(text[0]);
    const auto second = static_cast<unsigned char>(length == 2 ? text[1] : 0);
    // A C1 control written in UTF-8 is C2 and the control's own code; alone, it is that code.
    const bool c1InUtf8 = length == 2 && first == 0xC2 && IsC1(second);
    const bool c1Alone = length == 0 && IsC1(first);
    if (c1InUtf8 || c1Alone) {
      AppendText(shown, "M-");
      AppendCaretForm(shown, static_cast<unsigned char>((c1InUtf8 ? second : first) - 0x80));
    } else if ((first < 0x20 && first != '\t') || first == Delete) {
      AppendCaretForm(shown, first);
    } else {
      // A sequence passes whole, so that its continuation bytes are never taken for C1 codes;
      // a byte that begins none passes alone, and the scan goes on at the next byte.
      AppendText(shown, {text.data(), taken});
    }
    text.remove_prefix(taken);
  }
}

TextBuffer ShowControlCharacters(std::string_view text) {
  TextBuffer shown = ReserveText(MostShownPerByte * text.size());
  AppendShownText(shown, text);
  return shown;
}

}  // namespace calgrid
