#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace Kiv::Platform {

/// A globally unique identifier, in the fields that it is written in.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};
};

/// Nothing when the system could make none.
std::optional<Guid> NewGuid();

}  // namespace Kiv::Platform
