// A Windows command line as 8-bit text for the core, and a message back as the console's UTF-16,
// losslessly. The line is UTF-16 as typed, which need not be well formed, so an unpaired
// surrogate is kept as generalized UTF-8 writes it (three bytes, ED A0 80 for U+D800) where the
// system's own conversion would put U+FFFD in its place. ASCII stays as it is and every other
// character becomes bytes of 0x80 and above, none of them a digit, a separator, a blank or a
// quote: the core's decisions on the bytes are its decisions on the characters typed.
// Example: u"\uff15 2012" <-> "\xef\xbc\x95 2012", u"\xd800" <-> "\xed\xa0\x80".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "utf8_sequence.h"

namespace calgrid {

// One UTF-16 code unit takes at most three bytes: a pair of surrogates takes four for two.
inline constexpr std::size_t MaxBytesPerWideUnit = 3;

// The text as 8-bit text into out, as much as fits whole; gives the number of bytes written.
// Unit is whatever the platform's 16-bit character is (wchar_t on Windows).
template <typename Unit>
constexpr std::size_t EncodeWideText(std::basic_string_view<Unit> wide,
                                     std::span<char> out) noexcept {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");
  std::size_t length = 0;
  const auto put = [&](std::uint32_t byte) { out[length++] = static_cast<char>(byte); };
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t code = static_cast<std::uint16_t>(wide[i]);
    const bool paired = code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size() &&
                        static_cast<std::uint16_t>(wide[i + 1]) >= 0xDC00 &&
                        static_cast<std::uint16_t>(wide[i + 1]) <= 0xDFFF;
    const std::size_t room = out.size() - length;
    if (code < 0x80) {
      if (room < 1) break;
      put(code);
    } else if (code < 0x800) {
      if (room < 2) break;
      put(0xC0 | code >> 6);
      put(0x80 | (code & 0x3F));
    } else if (!paired) {  // the rest of the first plane, an unpaired surrogate included
      if (room < 3) break;
      put(0xE0 | code >> 12);
      put(0x80 | (code >> 6 & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      if (room < 4) break;
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint16_t>(wide[++i]) - 0xDC00);
      put(0xF0 | code >> 18);
      put(0x80 | (code >> 12 & 0x3F));
      put(0x80 | (code >> 6 & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }
  return length;
}

// The character that 8-bit text begins with, as one or two UTF-16 code units, and the bytes it
// took. Text that EncodeWideText did not write (a stray byte, a sequence cut short or overlong)
// gives U+FFFD for its first byte, so that every byte is used and nothing is read past the end.
struct WideCharacter {
  std::array<char16_t, 2> units;
  std::size_t unitCount;  // 1 or 2; 0 only for empty text
  std::size_t byteCount;
};

constexpr WideCharacter NextWideCharacter(std::string_view text) noexcept {
  if (text.empty()) return {{0, 0}, 0, 0};
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
  };
  const std::size_t length = Utf8SequenceLength(text, Surrogates::Kept);
  if (length == 0) return {{u'\xfffd', 0}, 1, 1};
  const std::uint32_t lead = byte(0);
  if (length == 1) return {{static_cast<char16_t>(lead), 0}, 1, 1};
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (byte(i) & 0x3F);
  if (code < 0x10000) return {{static_cast<char16_t>(code), 0}, 1, length};
  code -= 0x10000;
  return {{static_cast<char16_t>(0xD800 + (code >> 10)),
           static_cast<char16_t>(0xDC00 + (code & 0x3FF))},
          2,
          length};
}

namespace wide_text_examples {

constexpr bool RoundTrip(std::u16string_view wide, std::string_view bytes) {
  std::array<char, 16> encoded = {};
  const std::size_t length = EncodeWideText(wide, std::span<char>(encoded));
  if (std::string_view(encoded.data(), length) != bytes) return false;
  for (std::size_t at = 0; at < length;) {
    const WideCharacter next = NextWideCharacter(bytes.substr(at));
    for (std::size_t i = 0; i < next.unitCount; ++i, wide.remove_prefix(1)) {
      if (wide.empty() || wide.front() != next.units[i]) return false;
    }
    at += next.byteCount;
  }
  return wide.empty();
}

static_assert(RoundTrip(u"\uff15 2012", "\xef\xbc\x95 2012"));  // a full-width five
static_assert(RoundTrip(u"\xe9", "\xc3\xa9"));
static_assert(RoundTrip(u"\U0001d7d3", "\xf0\x9d\x9f\x93"));  // a pair, as one character
static_assert(RoundTrip(std::u16string_view(u"\xd800"
                                            "5",
                                            2),
                        "\xed\xa0\x80"
                        "5"));
static_assert(RoundTrip(std::u16string_view(u"\xde00\xd83d", 2), "\xed\xb8\x80\xed\xa0\xbd"));

}  // namespace wide_text_examples

}  // namespace calgrid
