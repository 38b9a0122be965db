#include "platform/Stack.h"

#include <windows.h>

#include <cstdint>

namespace Kiv::Platform {
namespace {

uintptr_t FindLowMark() {
  // A stack is one reservation, and the part in use reaches from this frame to its top.
  MEMORY_BASIC_INFORMATION used{};
  if (!VirtualQuery(&used, &used, sizeof used)) return 0;
  const auto bottom = reinterpret_cast<uintptr_t>(used.AllocationBase);
  const auto top = reinterpret_cast<uintptr_t>(used.BaseAddress) + used.RegionSize;
  return bottom + (top - bottom) / 4;
}

}  // namespace

bool IsStackLow() {
  thread_local const uintptr_t low_mark = FindLowMark();
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < low_mark;
}

}  // namespace Kiv::Platform
