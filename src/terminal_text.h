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

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "utf8_sequence.h"

namespace calgrid {

// The length of the well-formed UTF-8 sequence that text begins with, 1 to 4, or 0 when it
// begins with none (a surrogate, which UTF-8 proper leaves out, is none).
constexpr std::size_t WellFormedLength(std::string_view text) noexcept {
  return Utf8SequenceLength(text, Surrogates::Rejected);
}

static_assert(WellFormedLength("\xc2\x9b") == 2);          // U+009B, CSI
static_assert(WellFormedLength("\xe2\x82\xac") == 3);      // U+20AC, the euro sign
static_assert(WellFormedLength("\xf0\x9f\x98\x80") == 4);  // U+1F600
static_assert(WellFormedLength("\xe2\x82") == 0);          // cut short
static_assert(WellFormedLength("\xc0\x9b") == 0);          // ESC, overlong
static_assert(WellFormedLength("\xed\xa0\x80") == 0);      // U+D800, a surrogate
static_assert(WellFormedLength("\xf4\x90\x80\x80") == 0);  // beyond U+10FFFF

// No byte shows as more than four characters: a lone C1 byte as "M-^[", and a sequence that
// passes whole has at most four bytes.
inline constexpr std::size_t MostShownPerByte = 4;

// The first character of text as shown, and how many bytes of text it stands for.
struct ShownCharacter {
  std::array<char, MostShownPerByte> chars;
  std::size_t length;
  std::size_t taken;
  [[nodiscard]] constexpr std::string_view View() const noexcept { return {chars.data(), length}; }
};

constexpr ShownCharacter ShowFirstCharacter(std::string_view text) noexcept {
  constexpr unsigned char Delete = 0x7F;
  const auto isC1 = [](unsigned char code) { return code >= 0x80 && code <= 0x9F; };
  // 0 -> ^@, 27 -> ^[, 31 -> ^_, 127 -> ^?: the code with bit 6 flipped names a printable
  // character for every C0 code and for DEL.
  const auto caret = [](unsigned char code) { return static_cast<char>(code ^ 0x40); };
  const std::size_t length = WellFormedLength(text);
  const std::size_t taken = length == 0 ? 1 : length;
  const auto first = static_cast<unsigned char>(text[0]);
  const auto second = static_cast<unsigned char>(length == 2 ? text[1] : 0);
  // A C1 control written in UTF-8 is C2 and the control's own code; alone, it is that code.
  const bool c1InUtf8 = length == 2 && first == 0xC2 && isC1(second);
  const bool c1Alone = length == 0 && isC1(first);
  if (c1InUtf8 || c1Alone) {
    const auto code = static_cast<unsigned char>((c1InUtf8 ? second : first) - 0x80);
    return {{'M', '-', '^', caret(code)}, 4, taken};
  }
  if ((first < 0x20 && first != '\t') || first == Delete) return {{'^', caret(first)}, 2, taken};
  // A sequence passes whole, so that its continuation bytes are never taken for C1 codes; a
  // byte that begins none passes alone, and the scan goes on at the next byte.
  ShownCharacter asTyped{{}, taken, taken};
  std::copy_n(text.data(), taken, asTyped.chars.data());
  return asTyped;
}

// Hands text as shown to sink, a piece of at most MostShownPerByte characters at a time, so
// that a text of any length is shown through storage of a fixed size.
template <typename Sink>
constexpr void ShowControlCharacters(std::string_view text, Sink&& sink) {
  while (!text.empty()) {
    const ShownCharacter shown = ShowFirstCharacter(text);
    sink(shown.View());
    text.remove_prefix(shown.taken);
  }
}

// A message for the terminal: the program's own words, then a detail that it did not choose (a
// field as typed, the system's reason), each shown as ShowControlCharacters shows it.
struct ConsoleMessage {
  std::string_view lead;
  std::string_view detail;
};

}  // namespace calgrid
