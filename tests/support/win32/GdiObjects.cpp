#include "support/win32/GdiObjects.h"

// clang-format off
#include <windows.h>
#include <winternl.h>
// clang-format on

#include <cstddef>

namespace Kiv::Testing {
namespace {

// Wine's entry of the shared table, the same on 32- and 64-bit systems: the object, its owner, its unique word, and a
// type that is 0 for an entry that is free.
struct SharedHandleEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;
  uint8_t type;
  uint8_t flags;
  uint64_t user_pointer;
};
static_assert(sizeof(SharedHandleEntry) == 24);

constexpr size_t kSharedHandles = 0x10000;

// The table's address is a field of the process environment block, where Windows keeps its own.
const SharedHandleEntry* GetSharedHandleTable() {
#ifdef _WIN64
  constexpr size_t kTableField = 0xF8;
#else
  constexpr size_t kTableField = 0x94;
#endif
  using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<QueryProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION information{};
  if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &information, sizeof information, nullptr) != 0 ||
      !information.PebBaseAddress) {
    return nullptr;
  }
  const auto* const environment = reinterpret_cast<const std::byte*>(information.PebBaseAddress);
  return *reinterpret_cast<const SharedHandleEntry* const*>(environment + kTableField);
}

}  // namespace

int64_t CountGdiObjects() {
  if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); counted > 0) return counted;
  const SharedHandleEntry* const table = GetSharedHandleTable();
  if (!table) return 0;
  int64_t count = 0;
  for (size_t i = 0; i < kSharedHandles; ++i) count += table[i].type != 0;
  return count;
}

}  // namespace Kiv::Testing
