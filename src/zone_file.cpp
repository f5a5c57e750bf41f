#include "zone_file.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace calgrid {
namespace {

constexpr std::uint64_t HeaderSize = 44;  // "TZif", the version, 15 reserved, six counts

// The six counts of a header, in the file's order.
struct Counts {
  std::uint64_t utIndicators, standardIndicators, leaps, transitions, types, abbreviationBytes;
};

std::uint64_t ReadBigEndian32(const unsigned char* bytes) {
  return std::uint64_t{bytes[0]} << 24 | std::uint64_t{bytes[1]} << 16 |
         std::uint64_t{bytes[2]} << 8 | std::uint64_t{bytes[3]};
}

// Reads the bytes [offset, offset + length) a buffer at a time and hands each to look; stops
// at the first look that returns false. False if the reader fails or a look does.
template <typename Look>
bool Scan(ZoneFileReader reader, std::uint64_t offset, std::uint64_t length, Look look) {
  std::array<unsigned char, 512> buffer;
  while (length > 0) {
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const std::span<unsigned char> into(buffer.data(), part);
    if (!reader.read(reader.source, offset, into)) return false;
    if (!look(into, offset)) return false;
    offset += part;
    length -= part;
  }
  return true;
}

// Whether each of the count bytes at offset is below limit.
bool AllIndicesBelow(ZoneFileReader reader, std::uint64_t offset, std::uint64_t count,
                     std::uint64_t limit) {
  return Scan(reader, offset, count, [&](std::span<unsigned char> part, std::uint64_t) {
    return std::all_of(part.begin(), part.end(),
                       [&](unsigned char index) { return index < limit; });
  });
}

// The place of the last NUL in the table at offset, from its start; false if it has none.
bool FindLastNul(ZoneFileReader reader, std::uint64_t offset, std::uint64_t length,
                 std::uint64_t& lastNul) {
  bool any = false;
  const bool read =
      Scan(reader, offset, length, [&](std::span<unsigned char> part, std::uint64_t at) {
        for (std::size_t i = 0; i < part.size(); ++i) {
          if (part[i] != 0) continue;
          lastNul = at + i - offset;
          any = true;
        }
        return true;
      });
  return read && any;
}

// Whether each type (a 32-bit offset, whether it is daylight time, its abbreviation) says 0 or
// 1 for daylight time, and its abbreviation starts at or before the table's last NUL, so that
// it runs to a NUL inside the table.
bool AreSoundTypes(ZoneFileReader reader, std::uint64_t offset, std::uint64_t count,
                   std::uint64_t lastNul) {
  std::size_t filled = 0;  // bytes of a type that straddles two buffers
  std::array<unsigned char, 6> type{};
  return Scan(reader, offset, 6 * count, [&](std::span<unsigned char> part, std::uint64_t) {
    for (const unsigned char byte : part) {
      type[filled++] = byte;
      if (filled < type.size()) continue;
      filled = 0;
      if (type[4] > 1 || type[5] > lastNul) return false;
    }
    return true;
  });
}

// Whether what follows the last table, from end to size, is a rule line: a newline, the rule,
// a newline that ends the file. A reader looks for the line's start backwards from the last
// byte, and one that meets none reads before the file. A name in angle brackets is read to
// its '>', which must be on the line.
bool IsSoundRuleLine(ZoneFileReader reader, std::uint64_t end, std::uint64_t size) {
  std::uint64_t newlines = 0;
  bool inAngle = false;
  unsigned char last = 0;
  const auto look = [&](std::span<unsigned char> part, std::uint64_t at) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      last = part[i];
      if (at + i == end && last != '\n') return false;
      if (last == 0 || (last == '\n' && (++newlines > 2 || inAngle))) return false;
      if (last == '<' || last == '>') inAngle = last == '<';
    }
    return true;
  };
  return Scan(reader, end, size - end, look) && newlines == 2 && last == '\n';
}

// Checks the header at offset and the tables after it (times of width timeBytes); on success
// end is the offset just past the tables. Each size is at most 2^32 times a small factor, so
// no sum below overflows 64 bits.
bool IsSoundBlock(std::uint64_t size, ZoneFileReader reader, std::uint64_t offset,
                  std::uint64_t timeBytes, std::uint64_t& end) {
  std::array<unsigned char, HeaderSize> header;
  if (size < offset + HeaderSize || !reader.read(reader.source, offset, header)) return false;
  if (header[0] != 'T' || header[1] != 'Z' || header[2] != 'i' || header[3] != 'f') return false;
  const Counts c{ReadBigEndian32(&header[20]), ReadBigEndian32(&header[24]),
                 ReadBigEndian32(&header[28]), ReadBigEndian32(&header[32]),
                 ReadBigEndian32(&header[36]), ReadBigEndian32(&header[40])};
  // A zone has at least one type, and every type an abbreviation; indicators are one a type
  // or none at all.
  if (c.types == 0 || c.abbreviationBytes == 0) return false;
  if ((c.utIndicators != 0 && c.utIndicators != c.types) ||
      (c.standardIndicators != 0 && c.standardIndicators != c.types)) {
    return false;
  }
  const std::uint64_t times = offset + HeaderSize;
  const std::uint64_t typeIndices = times + c.transitions * timeBytes;
  const std::uint64_t types = typeIndices + c.transitions;
  const std::uint64_t abbreviations = types + 6 * c.types;
  const std::uint64_t leaps = abbreviations + c.abbreviationBytes;
  end = leaps + c.leaps * (timeBytes + 4) + c.standardIndicators + c.utIndicators;
  if (end > size) return false;

  std::uint64_t lastNul = 0;
  return AllIndicesBelow(reader, typeIndices, c.transitions, c.types) &&
         FindLastNul(reader, abbreviations, c.abbreviationBytes, lastNul) &&
         AreSoundTypes(reader, types, c.types, lastNul);
}

}  // namespace

bool IsSoundZoneFile(std::uint64_t size, ZoneFileReader reader) {
  std::array<unsigned char, 5> magic;
  if (size < HeaderSize || !reader.read(reader.source, 0, magic)) return false;
  const unsigned char version = magic[4];
  // Version 1 has 32-bit times and ends with its tables. From version 2 on, a second header
  // and tables with 64-bit times follow, which is what a reader with a 64-bit clock uses, but
  // a reader may use either block, so both must hold.
  if (version != 0 && (version < '2' || version > '4')) return false;
  std::uint64_t end = 0;
  if (!IsSoundBlock(size, reader, 0, 4, end)) return false;
  if (version != 0 && !IsSoundBlock(size, reader, end, 8, end)) return false;
  return end == size || IsSoundRuleLine(reader, end, size);
}

}  // namespace calgrid
