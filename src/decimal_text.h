// A number in decimal, for the texts the program writes: today's date and an error code that
// the system has no words for. The digits stand at the end of a fixed array, so nothing is
// taken or moved to make them.
// Example: DecimalText(2012).View() == "2012"; DecimalText(0).View() == "0".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calgrid {

struct DecimalText {
  static constexpr std::size_t MostDigits = 10;  // 4294967295
  std::array<char, MostDigits> digits{};
  std::size_t start = MostDigits;

  constexpr explicit DecimalText(std::uint32_t value) noexcept {
    do {
      digits[--start] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }
  [[nodiscard]] constexpr std::string_view View() const noexcept {
    return {digits.data() + start, MostDigits - start};
  }
};

static_assert(DecimalText(0).View() == "0");
static_assert(DecimalText(2012).View() == "2012");
static_assert(DecimalText(4294967295U).View() == "4294967295");

}  // namespace calgrid
