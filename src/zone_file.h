// A zone file (TZif, RFC 8536, versions 1 to 4): a header of counts, the tables they size (the
// times of the zone's transitions, the local time type each leads to, the types' offsets and
// abbreviations, the indicators), from version 2 on a second header and tables with 64-bit
// times, then a rule line between newlines for the times after the last transition. Pure: the
// whole file's bytes in, the offset out; nothing is read outside them, whatever the counts say.
// Example: ZoneFileOffset(bytesOfEuropeLondon, 1751328000) == 3600 (2025-07-01, BST)
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace calgrid {

// The UTC offset in seconds east at unixSeconds from a whole zone file; nullopt when the file
// is not sound. Sound means: a known version; each header's counts fit the bytes that follow
// it; the tables read (version 1's in a version 1 file, else version 2's) have a type at
// least, each type an abbreviation that starts in the table and ends with a NUL there, an
// offset other than -2^31 and a daylight flag of 0 or 1, UT and standard indicators of 0 or 1,
// as many as the types or none (leap seconds are passed over: they change the clock's count,
// not the offset); every transition names a type there; and, from version 2 on, the tables are
// followed by a newline, a rule that ZoneRuleOffset reads or none, and a newline that ends the
// file. A version 1 file ends with its tables. Before the first transition type 0 holds; from the
// last on the rule, or with no rule the last transition's type.
std::optional<std::int32_t> ZoneFileOffset(std::span<const unsigned char> image,
                                           std::int64_t unixSeconds);

}  // namespace calgrid
