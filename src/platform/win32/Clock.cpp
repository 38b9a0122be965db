#include "platform/Clock.h"

#include <windows.h>

namespace Kiv::Platform {

uint64_t GetUptime() { return GetTickCount64(); }

}  // namespace Kiv::Platform
