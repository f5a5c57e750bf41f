// Any bytes as a zone file and as a TZ rule, at instants from the ends of 64 bits to today's:
// no read outside them (ASan), no overflow (UBSan), and answers that hang together. A file or
// rule is sound or not whatever the instant; an offset is one a file or rule can hold.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "zone_file.h"
#include "zone_rule.h"

namespace {

constexpr std::int64_t Instants[] = {INT64_MIN,  -(std::int64_t{1} << 40), -2147483649,
                                     0,          1767225600 /* 2026 */,    2147483648,
                                     3000000000, std::int64_t{1} << 40,    INT64_MAX};

// A rule's offsets are at most 24:59:59 either side of UTC, and a daylight time left without
// one is an hour ahead of its standard time.
constexpr std::int32_t MostRuleOffset = 25 * 3600 + 59 * 60 + 59;

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> image(data, size);
  const std::string_view rule(reinterpret_cast<const char*>(data), size);
  const bool fileSound = calgrid::ZoneFileOffset(image, 0).has_value();
  const bool ruleSound = calgrid::IsZoneRule(rule);
  for (const std::int64_t at : Instants) {
    const std::optional<std::int32_t> fileOffset = calgrid::ZoneFileOffset(image, at);
    Check(fileOffset.has_value() == fileSound);
    Check(!fileOffset || *fileOffset != INT32_MIN);
    const std::optional<std::int32_t> ruleOffset = calgrid::ZoneRuleOffset(rule, at);
    Check(ruleOffset.has_value() == ruleSound);
    Check(!ruleOffset || (*ruleOffset >= -MostRuleOffset && *ruleOffset <= MostRuleOffset));
  }
  return 0;
}
