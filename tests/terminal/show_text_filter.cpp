// Shows texts as a terminal would be sent them, for show_text_oracle.py to compare with its own
// reading. Standard input holds batches, each a piece length and a piece count (32 bits each,
// little-endian) and then the pieces. Each piece is copied into storage of exactly its own
// size, so that under AddressSanitizer a read past either end of it fails. With a separator as the
// one argument, each shown text is written followed by it; with none, as a 32-bit length and then
// the text.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "terminal_text.h"

namespace {

bool ReadNumber(std::uint32_t& number) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, stdin) != 4) return false;
  number = 0;
  for (int i = 3; i >= 0; --i) number = number << 8U | bytes[i];
  return true;
}

void AppendNumber(std::string& out, std::size_t number) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(number >> shift));
}

}  // namespace

int main(int argc, char** argv) {
  const bool framed = argc < 2;
  const std::string_view separator = framed ? "" : argv[1];
  std::string out;
  std::uint32_t length = 0;
  std::uint32_t count = 0;
  while (ReadNumber(length) && ReadNumber(count)) {
    const auto piece = std::make_unique<char[]>(length);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (std::fread(piece.get(), 1, length, stdin) != length) return 2;
      std::string shown;
      calgrid::ShowControlCharacters({piece.get(), length},
                                     [&](std::string_view character) { shown += character; });
      if (framed) AppendNumber(out, shown.size());
      out += shown;
      out += separator;
    }
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 2;
}
