#include "platform/Guid.h"

#include <random>

namespace Kiv::Platform {

// A random one, marked as such: version 4, variant 1.
std::optional<Guid> NewGuid() {
  std::random_device source;
  const auto next = [&] { return static_cast<uint32_t>(source()); };
  Guid guid;
  guid.data1 = next();
  guid.data2 = static_cast<uint16_t>(next());
  guid.data3 = static_cast<uint16_t>((next() & 0x0FFF) | 0x4000);
  for (uint8_t& byte : guid.data4) byte = static_cast<uint8_t>(next());
  guid.data4[0] = static_cast<uint8_t>((guid.data4[0] & 0x3F) | 0x80);
  return guid;
}

}  // namespace Kiv::Platform
