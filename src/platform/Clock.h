#pragma once

#include <cstdint>

namespace Kiv::Platform {

/// Milliseconds since the system started. Never wraps and never goes back.
uint64_t GetUptime();

}  // namespace Kiv::Platform
