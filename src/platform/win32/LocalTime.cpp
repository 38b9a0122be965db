#include "platform/LocalTime.h"

#include <time.h>

namespace Kiv::Platform {

std::optional<int64_t> LocalTimeToSeconds(std::tm time) {
  // Whatever width time_t has here, this one converts in 64 bits.
  const __time64_t seconds = _mktime64(&time);
  if (seconds == -1) return std::nullopt;
  return seconds;
}

}  // namespace Kiv::Platform
