// Whether a zone file (TZif: a header of counts, the tables they size, a second header and
// tables with 64-bit times from version 2 on, then a rule line between newlines) holds what
// its headers claim, so that a C library that trusts the counts reads nothing past its end.
// Pure: the bytes come through a reader, a few at a time, and the check keeps no more than a
// header in memory whatever the file's size. For example
//   IsSoundZoneFile(size, {&file, ReadFromFile})   // false: read the date as UTC
#pragma once

#include <cstdint>
#include <span>

namespace calgrid {

// Fills into with the bytes at offset; false if they cannot be had.
struct ZoneFileReader {
  void* source;
  bool (*read)(void* source, std::uint64_t offset, std::span<unsigned char> into);
};

// True when every count fits the file's size, every transition names a type that exists,
// every type's abbreviation starts in the table and ends with a NUL there, and whatever
// follows the last table is one line between newlines. A reader that fails makes it false.
bool IsSoundZoneFile(std::uint64_t size, ZoneFileReader reader);

}  // namespace calgrid
