// The one reading of UTF-8 that the program has: how long the sequence is that a text begins
// with. The terminal's text takes UTF-8 proper; a Windows command line also keeps the unpaired
// surrogates that generalized UTF-8 writes for it (ED A0 80 to ED BF BF), so that a line that is
// not well-formed UTF-16 comes back as typed.
// Example: Utf8SequenceLength("\xed\xa0\x80", Surrogates::Kept) == 3, with Rejected 0.
#pragma once

#include <cstddef>
#include <string_view>

namespace calgrid {

enum class Surrogates { Rejected, Kept };

// 1 to 4, or 0 when the text begins with no sequence (it is empty, or begins with a
// continuation byte, a byte that never occurs, or a sequence that is cut short, overlong, a
// rejected surrogate or above U+10FFFF). Only the second byte's range depends on the first; it
// is narrowed where a wider one would allow an overlong form (after E0, F0), a surrogate (after
// ED, when they are rejected) or a code point above U+10FFFF (after F4).
constexpr std::size_t Utf8SequenceLength(std::string_view text, Surrogates surrogates) noexcept {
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
    if (lead == 0xED && surrogates == Surrogates::Rejected) high = 0x9F;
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

static_assert(Utf8SequenceLength("\xed\x9f\xbf", Surrogates::Rejected) == 3);  // U+D7FF
static_assert(Utf8SequenceLength("\xed\xa0\x80", Surrogates::Rejected) == 0);  // U+D800
static_assert(Utf8SequenceLength("\xed\xa0\x80", Surrogates::Kept) == 3);
static_assert(Utf8SequenceLength("\xed\xbf\xbf", Surrogates::Kept) == 3);  // U+DFFF
static_assert(Utf8SequenceLength("\xe0\x9f\xbf", Surrogates::Kept) == 0);  // overlong either way

}  // namespace calgrid
