#include "zone_file.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <string_view>
#include <type_traits>

#include "zone_rule.h"

namespace calgrid {
namespace {

using Bytes = std::span<const unsigned char>;

constexpr std::uint64_t HeaderSize = 44;  // "TZif", the version, 15 reserved, six counts

// The format's integers are big-endian: one load and, on a little-endian CPU, one byte swap,
// where a byte at a time cost some ten instructions a number (the search reads eight a run).
template <typename Unsigned>
Unsigned ReadBigEndian(Bytes bytes, std::uint64_t at) {
  Unsigned value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__GNUC__) || defined(__clang__)
    if constexpr (sizeof value == 8) return __builtin_bswap64(value);
    if constexpr (sizeof value == 4) return __builtin_bswap32(value);
#else
    Unsigned swapped = 0;
    for (std::size_t i = 0; i < sizeof value; ++i, value >>= 8) {
      swapped = static_cast<Unsigned>(swapped << 8 | (value & 0xFF));
    }
    return swapped;
#endif
  }
  return value;
}

std::uint32_t ReadBigEndian32(Bytes bytes, std::uint64_t at) {
  return ReadBigEndian<std::uint32_t>(bytes, at);
}

// Where a header's tables lie. Each count is below 2^32, so no sum of them with the sizes they
// multiply overflows 64 bits, on any CPU: the file's size is compared in 64 bits too.
struct Block {
  std::uint64_t utIndicators, standardIndicators, leaps, transitions, types, abbreviationBytes;
  std::uint64_t timeBytes;
  std::uint64_t times, typeIndices, typeRecords, abbreviations, standardFlags, utFlags, end;
};

// The header at offset, if it is one and its tables fit the image.
std::optional<Block> ReadBlock(Bytes image, std::uint64_t offset, std::uint64_t timeBytes) {
  if (image.size() < offset || image.size() - offset < HeaderSize) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);
  if (image[at] != 'T' || image[at + 1] != 'Z' || image[at + 2] != 'i' || image[at + 3] != 'f') {
    return std::nullopt;
  }
  Block b{};
  b.utIndicators = ReadBigEndian32(image, offset + 20);
  b.standardIndicators = ReadBigEndian32(image, offset + 24);
  b.leaps = ReadBigEndian32(image, offset + 28);
  b.transitions = ReadBigEndian32(image, offset + 32);
  b.types = ReadBigEndian32(image, offset + 36);
  b.abbreviationBytes = ReadBigEndian32(image, offset + 40);
  b.timeBytes = timeBytes;
  b.times = offset + HeaderSize;
  b.typeIndices = b.times + b.transitions * timeBytes;
  b.typeRecords = b.typeIndices + b.transitions;
  b.abbreviations = b.typeRecords + 6 * b.types;
  b.standardFlags = b.abbreviations + b.abbreviationBytes + b.leaps * (timeBytes + 4);
  b.utFlags = b.standardFlags + b.standardIndicators;
  b.end = b.utFlags + b.utIndicators;
  if (b.end > image.size()) return std::nullopt;
  return b;
}

// Whether each of count bytes at offset is at most most.
bool AllAtMost(Bytes image, std::uint64_t offset, std::uint64_t count, unsigned char most) {
  const Bytes bytes =
      image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  // The largest byte, with no early exit, so that the loop runs many bytes a step.
  const unsigned char largest =
      std::accumulate(bytes.begin(), bytes.end(), static_cast<unsigned char>(0),
                      [](unsigned char a, unsigned char b) { return std::max(a, b); });
  return largest <= most;
}

// Whether the tables the offset is read from hold what the header claims of them.
bool IsSoundBlock(Bytes image, const Block& b) {
  // A zone has a type, every type an abbreviation; indicators are one a type or none at all.
  // Leap seconds (the right/ zones) are passed over: they change the clock's count, not the
  // offset, which is the type's, as glibc's tm_gmtoff gives it.
  if (b.types == 0 || b.abbreviationBytes == 0) return false;
  if ((b.utIndicators != 0 && b.utIndicators != b.types) ||
      (b.standardIndicators != 0 && b.standardIndicators != b.types)) {
    return false;
  }
  // Type indices are bytes, so a type past 256 is never named; any index below types is.
  if (b.types <= 256 &&
      !AllAtMost(image, b.typeIndices, b.transitions, static_cast<unsigned char>(b.types - 1))) {
    return false;
  }
  if (!AllAtMost(image, b.standardFlags, b.standardIndicators + b.utIndicators, 1)) return false;
  // An abbreviation that starts at or before the table's last NUL ends inside the table.
  std::uint64_t lastNul = b.abbreviationBytes;
  while (lastNul > 0 && image[static_cast<std::size_t>(b.abbreviations + lastNul - 1)] != 0) {
    --lastNul;
  }
  if (lastNul == 0) return false;
  for (std::uint64_t type = 0; type < b.types; ++type) {
    const std::uint64_t record = b.typeRecords + 6 * type;
    if (ReadBigEndian32(image, record) == 0x80000000U) return false;
    if (image[static_cast<std::size_t>(record + 4)] > 1) return false;
    if (image[static_cast<std::size_t>(record + 5)] >= lastNul) return false;
  }
  return true;
}

// How many transitions lie at or before the instant, by halving: they are in ascending
// order. Time is the table's width, a signed time of 4 or 8 bytes, two's complement as the
// format stores it, fixed for the loop.
template <typename Time>
std::uint64_t TransitionsUntil(Bytes image, const Block& b, std::int64_t unixSeconds) {
  using Unsigned = std::make_unsigned_t<Time>;
  std::uint64_t low = 0;
  std::uint64_t high = b.transitions;
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    const auto time =
        static_cast<Time>(ReadBigEndian<Unsigned>(image, b.times + middle * sizeof(Time)));
    if (time <= unixSeconds) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

std::int32_t TypeOffset(Bytes image, const Block& b, std::uint64_t type) {
  return static_cast<std::int32_t>(ReadBigEndian32(image, b.typeRecords + 6 * type));
}

// The offset of the type that the last transition at or before the instant leads to; the
// rule's from the last transition on, when there is one; type 0's before the first.
std::int32_t OffsetAt(Bytes image, const Block& b, const std::optional<ZoneRule>& rule,
                      std::int64_t unixSeconds) {
  const std::uint64_t low = b.timeBytes == 8
                                ? TransitionsUntil<std::int64_t>(image, b, unixSeconds)
                                : TransitionsUntil<std::int32_t>(image, b, unixSeconds);
  if (low == b.transitions && rule) return ZoneRuleOffsetAt(*rule, unixSeconds);
  if (low == 0) return TypeOffset(image, b, 0);
  return TypeOffset(image, b, image[static_cast<std::size_t>(b.typeIndices + low - 1)]);
}

}  // namespace

std::optional<std::int32_t> ZoneFileOffset(std::span<const unsigned char> image,
                                           std::int64_t unixSeconds) {
  if (image.size() < HeaderSize) return std::nullopt;
  const unsigned char version = image[4];
  if (version != 0 && (version < '2' || version > '4')) return std::nullopt;
  const std::optional<Block> first = ReadBlock(image, 0, 4);
  if (!first) return std::nullopt;
  if (version == 0) {
    if (first->end != image.size() || !IsSoundBlock(image, *first)) return std::nullopt;
    return OffsetAt(image, *first, std::nullopt, unixSeconds);
  }
  // From version 2 on the first block is for readers with 32-bit times only: passed over.
  const std::optional<Block> second = ReadBlock(image, first->end, 8);
  if (!second || !IsSoundBlock(image, *second)) return std::nullopt;
  // A newline, the rule, a newline that ends the file.
  const auto ruleStart = static_cast<std::size_t>(second->end) + 1;
  if (ruleStart >= image.size() || image[ruleStart - 1] != '\n' || image.back() != '\n') {
    return std::nullopt;
  }
  const std::string_view rule(reinterpret_cast<const char*>(image.data()) + ruleStart,
                              image.size() - 1 - ruleStart);
  std::optional<ZoneRule> read;
  if (!rule.empty()) {
    read = ReadZoneRule(rule);
    if (!read) return std::nullopt;
  }
  return OffsetAt(image, *second, read, unixSeconds);
}

}  // namespace calgrid
