#include "platform/LocalTime.h"

namespace Kiv::Platform {

std::optional<int64_t> LocalTimeToSeconds(std::tm time) {
  static_assert(sizeof(std::time_t) == 8);
  // The last moment that Windows converts: 3000-12-31 23:59:59 UTC.
  constexpr std::time_t kLatest = 32'535'215'999;
  const std::time_t seconds = std::mktime(&time);
  if (seconds < 0 || seconds > kLatest) return std::nullopt;
  return seconds;
}

}  // namespace Kiv::Platform
