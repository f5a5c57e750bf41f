// checked_index array|string_view INDEX: reads one element of a four-element std::array or
// std::string_view with operator[], the unchecked index, and exits with its value. Built with
// the C++ library's bounds checks on, an index of 4 ends the run; the end-to-end check builds it
// twice, linked as the program is and linked with the C++ library, and holds the two ends
// against each other.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // From the command line, so that no compiler sees the index before the run does.
  const auto index = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
  static constexpr std::array<char, 4> letters{'a', 'b', 'c', 'd'};
  static constexpr std::string_view text = "efgh";
  if (std::strcmp(argv[1], "array") == 0) return letters[index];
  if (std::strcmp(argv[1], "string_view") == 0) return text[index];
  return 2;
}
