#include "terminal_text.h"

namespace calgrid {

std::string ShowControlCharacters(std::string_view text) {
  constexpr unsigned char Delete = 0x7F;
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if ((code < 0x20 && c != '\t') || code == Delete) {
      shown.push_back('^');
      shown.push_back(static_cast<char>(code ^ 0x40));  // 0 -> '@', 27 -> '[', 127 -> '?'
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace calgrid
