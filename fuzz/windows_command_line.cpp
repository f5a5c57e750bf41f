// Any bytes as a whole Windows command line: the program name is skipped without reading past
// the end, what is left is a suffix of the line, and the core takes it from there.
#include <cstdint>
#include <string_view>

#include "core_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace calgrid;
  const std::string_view commandLine(reinterpret_cast<const char*>(data), size);
  const std::string_view tail = CommandTailFromCommandLine(commandLine);
  fuzz::Require(commandLine.ends_with(tail), "the tail is not a suffix of the command line");
  fuzz::Require(tail.empty() || tail.front() != ' ', "a blank left before the tail");
  fuzz::CheckWholeCore(tail);
  return 0;
}
