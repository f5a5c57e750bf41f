// Text made safe to put on a live terminal: a control character inside a typed field must not
// act on the terminal (an escape sequence could recolour it, clear it, retitle it or worse).
// C0 controls other than tab, and DEL, show in caret notation: ESC as ^[, BEL as ^G, DEL as ^?.
// C1 controls show as M- and the caret form of their code less 0x80, CSI (0x9B) as M-^[, in
// both of the forms a terminal acts on: U+0080 to U+009F written in UTF-8 (C2 80 to C2 9F),
// which a UTF-8 terminal reads, and a byte 0x80 to 0x9F outside any well-formed UTF-8
// sequence, which an 8-bit terminal reads. Everything else passes as typed: tab, every other
// well-formed UTF-8 sequence, and lone bytes 0xA0 to 0xFF (Latin-1 letters).
// Example: "5\x1b[2J\xc2\x9b2J\xc3\xa9" -> "5^[[2JM-^[2J\xc3\xa9".
#pragma once

#include <cstddef>
#include <string_view>

#include "text_buffer.h"

namespace calgrid {

// The length of the well-formed UTF-8 sequence that text begins with, 1 to 4, or 0 when it
// begins with none (it is empty, or begins with a continuation byte, a byte that never occurs,
// or a sequence that is cut short, overlong, a surrogate or above U+10FFFF). Only the second
// byte's range depends on the first; it is narrowed where a wider one would allow an overlong
// form (after E0, F0), a surrogate (after ED) or a code point above U+10FFFF (after F4).
constexpr std::size_t WellFormedLength(std::string_view text) noexcept {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte, 0xC0 or 0xC1 (only ever overlong), or 0xF5 to 0xFF
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

static_assert(WellFormedLength("\xc2\x9b") == 2);          // U+009B, CSI
static_assert(WellFormedLength("\xe2\x82\xac") == 3);      // U+20AC, the euro sign
static_assert(WellFormedLength("\xf0\x9f\x98\x80") == 4);  // U+1F600
static_assert(WellFormedLength("\xe2\x82") == 0);          // cut short
static_assert(WellFormedLength("\xc0\x9b") == 0);          // ESC, overlong
static_assert(WellFormedLength("\xed\xa0\x80") == 0);      // U+D800, a surrogate
static_assert(WellFormedLength("\xf4\x90\x80\x80") == 0);  // beyond U+10FFFF

// No byte shows as more than four characters: a lone C1 byte as "M-^[".
inline constexpr std::size_t MostShownPerByte = 4;

// Appends text as shown; shown has room for MostShownPerByte characters a byte of text.
void AppendShownText(TextBuffer& shown, std::string_view text);

TextBuffer ShowControlCharacters(std::string_view text);

}  // namespace calgrid
