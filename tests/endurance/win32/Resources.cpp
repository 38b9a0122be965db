#include "endurance/Resources.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

namespace Kiv::Testing {
namespace {

// The bytes in use in every heap of the process, which the C runtime's allocations come from.
int64_t HeapBytes() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  int64_t bytes = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return bytes;
}

// Wine counts no handles, so there the handle values that name an open object are looked for.
int64_t Handles() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
  DWORD flags = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4) {
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  }
  return count;
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) ++*reinterpret_cast<int64_t*>(count);
  return TRUE;
}

// Wine counts no USER objects either, but its windows can be found.
int64_t Windows() {
  int64_t count = 0;
  EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace

std::vector<Resource> CountResources() {
  const HANDLE process = GetCurrentProcess();
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process, &memory, sizeof memory);
  return {
      // Threads of the system and of the HTTP client come and go, and their handles with them.
      {"handles", Handles(), 4},
      {"GDI objects", GetGuiResources(process, GR_GDIOBJECTS), 0},
      {"USER objects", GetGuiResources(process, GR_USEROBJECTS), 0},
      {"top-level windows", Windows(), 0},
      {"heap bytes", HeapBytes(), 64 * 1024},
      // What the process has committed for itself.
      {"private bytes", static_cast<int64_t>(memory.PagefileUsage), 1024 * 1024},
  };
}

}  // namespace Kiv::Testing
