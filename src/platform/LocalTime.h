#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace Kiv::Platform {

/// The seconds since 1970 (UTC) of a local time, in 64 bits, as the system's C runtime converts it: the fields may lie
/// out of their ranges and are carried over, and a zero daylight-saving flag means standard time. Nothing for a moment
/// before 1970 or after the year 3000, which the system's conversion refuses.
std::optional<int64_t> LocalTimeToSeconds(std::tm time);

}  // namespace Kiv::Platform
