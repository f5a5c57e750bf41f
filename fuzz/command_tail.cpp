// Any bytes as a command tail, as the POSIX host forms it from the arguments.
#include <cstdint>
#include <string_view>

#include "core_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  calgrid::fuzz::CheckWholeCore({reinterpret_cast<const char*>(data), size});
  return 0;
}
