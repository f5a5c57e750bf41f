// What a terminal is sent for a rejected field must hold nothing it would act on: no C0 control
// but tab, no DEL, and no C1 control in either form, U+0080 to U+009F in UTF-8 or a byte 0x80
// to 0x9F outside any character. Characters are read by the C library's UTF-8 decoder, not by
// the program's own, so that the check cannot share a fault with the code it checks.
#pragma once

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "terminal_text.h"

namespace calgrid::fuzz {

// The text as a terminal is sent it, shown from storage of exactly its size: the bytes after a
// string's end are its own, so only this way does AddressSanitizer catch a scan past the end.
inline std::string ShownOnTerminal(std::string_view text) {
  const auto exact = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), exact.get());
  std::string shown;
  ShowControlCharacters({exact.get(), text.size()},
                        [&](std::string_view character) { shown += character; });
  return shown;
}

// Empty when the text is safe, else what is wrong and where.
inline std::string TerminalFault(std::string_view shown) {
  static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (!utf8) return "no C.UTF-8 locale to read the text with";
  const auto at = [](std::size_t i) { return " at byte " + std::to_string(i); };
  std::mbstate_t state{};
  for (std::size_t i = 0; i < shown.size();) {
    const auto code = static_cast<unsigned char>(shown[i]);
    if ((code < 0x20 && code != '\t') || code == 0x7F) return "C0 control or DEL" + at(i);
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, &shown[i], shown.size() - i, &state);
    // The C library also takes code points above U+10FFFF, which a terminal reads as bytes.
    const bool decoded = length >= 1 && length <= 4 && character <= 0x10FFFF;
    if (!decoded) {
      state = {};
      if (code >= 0x80 && code <= 0x9F) return "C1 control as a lone byte" + at(i);
      ++i;
    } else {
      if (character >= 0x80 && character <= 0x9F) return "C1 control in UTF-8" + at(i);
      i += length;
    }
  }
  return {};
}

}  // namespace calgrid::fuzz
