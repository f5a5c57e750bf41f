// The Windows command line's way into the core and a message's way back to the console: every
// UTF-16 text, well formed or not, comes back unit for unit, every character but ASCII turns
// into bytes that the core never takes for a digit, separator, blank or quote, and well-formed
// text is the UTF-8 of an independent encoder: the C library's c32rtomb, or on Windows the
// system's WideCharToMultiByte, which also shows why the program does not use it.
#include "wide_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <uchar.h>  // not <cuchar>, which libc++ 14 lacks
#endif

namespace calgrid {
namespace {

std::string Encode(std::u16string_view wide) {
  std::string bytes(wide.size() * MaxBytesPerWideUnit, '\0');
  bytes.resize(EncodeWideText(wide, std::span<char>(bytes)));
  return bytes;
}

std::u16string Decode(std::string_view bytes) {
  std::u16string wide;
  while (!bytes.empty()) {
    const WideCharacter next = NextWideCharacter(bytes);
    wide.append(next.units.data(), next.unitCount);
    bytes.remove_prefix(next.byteCount);
  }
  return wide;
}

// UTF-8 of one code point, from outside this program's code.
std::string Utf8Of(char32_t code) {
#ifdef _WIN32
  wchar_t units[2] = {static_cast<wchar_t>(code), 0};
  int count = 1;
  if (code >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    count = 2;
  }
  char bytes[8];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, units, count, bytes, sizeof bytes, nullptr, nullptr);
  return std::string(bytes, static_cast<std::size_t>(length > 0 ? length : 0));
#else
  char bytes[MB_LEN_MAX];
  mbstate_t state{};
  const std::size_t length = c32rtomb(bytes, code, &state);
  return length == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes, length);
#endif
}

std::u16string Utf16Of(char32_t code) {
  if (code < 0x10000) return std::u16string(1, static_cast<char16_t>(code));
  return {static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
}

TEST(WideText, EveryCharacterIsTheUtf8OfAnIndependentEncoderAndComesBack) {
#ifndef _WIN32
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
#endif
  std::size_t differences = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;  // no character: below
    const std::u16string wide = Utf16Of(code);
    const std::string bytes = Encode(wide);
    if (bytes != Utf8Of(code) || Decode(bytes) != wide) {
      if (++differences <= 5) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code);
    }
  }
  EXPECT_EQ(differences, 0U);
#ifndef _WIN32
  std::setlocale(LC_CTYPE, "C");
#endif
}

TEST(WideText, NoCharacterButAsciiHasABelow0x80) {
  // The core decides on bytes below 0x80 alone (digits, blank, comma, semicolon, the quote, codes
  // up to 32): a byte of a look-alike among them would be the look-alike taken for ASCII.
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::string bytes = Encode(std::u16string(1, static_cast<char16_t>(unit)));
    if (unit < 0x80) {
      ASSERT_EQ(bytes, std::string(1, static_cast<char>(unit)));
      continue;
    }
    for (const char c : bytes) {
      ASSERT_GE(static_cast<unsigned char>(c), 0x80U) << "U+" << std::hex << unit;
    }
  }
}

TEST(WideText, UnpairedSurrogatesComeBackAsTyped) {
  // The system's conversion would put U+FFFD in their place; they must still show as typed.
  const struct {
    const char* label;
    std::u16string wide;
  } cases[] = {
      {"a high surrogate alone", std::u16string(1, u'\xd800')},
      {"a low surrogate alone", std::u16string(1, u'\xdfff')},
      {"high, then a digit", std::u16string({u'2', u'0', u'\xdbff', u'1'})},
      {"low before high", std::u16string({u'\xde00', u'\xd83d'})},
      {"two highs, then a low: one alone, one pair",
       std::u16string({u'\xd800', u'\xd801', u'\xdc00'})},
      {"a pair cut off by the end", std::u16string({u'5', u'\xd83d'})},
      {"two lows in a row, neither a pair's second half",
       std::u16string({u'\xdc00', u'\xdc00', u'5'})},
  };
  for (const auto& c : cases) {
    const std::string bytes = Encode(c.wide);
    EXPECT_EQ(Decode(bytes), c.wide) << c.label;
  }
  // Every unit of the first plane alone, and after and before another character.
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string wide = {u'x', static_cast<char16_t>(unit), u'\xff15'};
    ASSERT_EQ(Decode(Encode(wide)), wide) << "U+" << std::hex << unit;
  }
#ifdef _WIN32
  // What the system's own conversion makes of an unpaired surrogate: a replacement character.
  const wchar_t lone[] = {L'5', static_cast<wchar_t>(0xD800)};
  char bytes[16];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, lone, 2, bytes, sizeof bytes, nullptr, nullptr);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(length)), "5\xef\xbf\xbd");
#endif
}

TEST(WideText, ItFillsOnlyTheRoomItHasWithWholeCharacters) {
  const std::u16string wide = u"5\xff15\U0001d7d3";  // 1, 3 and 4 bytes
  for (std::size_t room = 0; room <= 8; ++room) {
    std::vector<char> out(room, '#');
    const std::size_t length = EncodeWideText(std::u16string_view(wide), std::span<char>(out));
    const std::size_t whole = room >= 8 ? 8 : room >= 4 ? 4 : room >= 1 ? 1 : 0;
    EXPECT_EQ(length, whole) << room;
    EXPECT_EQ(std::string(out.data(), length), Encode(wide).substr(0, whole)) << room;
  }
}

TEST(WideText, BytesItDidNotWriteStillDecodeByteForByteWithinTheText) {
  const struct {
    const char* label;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"a stray continuation byte",
       "\x80"
       "5",
       u"\xfffd"
       "5"},
      {"a sequence cut short by the end", "5\xef\xbc", u"5\xfffd\xfffd"},
      {"an overlong slash", "\xc0\xaf", u"\xfffd\xfffd"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"},
      {"a byte that never occurs", "\xff", u"\xfffd"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.wide) << c.label;
  EXPECT_EQ(NextWideCharacter("").unitCount, 0U);
}

}  // namespace
}  // namespace calgrid
