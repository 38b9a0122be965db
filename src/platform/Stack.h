#pragma once

namespace Kiv::Platform {

/// Whether the calling thread has less than a quarter of its stack left. Recursion that scripts control stops here.
bool IsStackLow();

}  // namespace Kiv::Platform
