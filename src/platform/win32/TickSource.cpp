#include "platform/TickSource.h"

#include <windows.h>

#include "platform/win32/MessageOnlyWindow.h"

namespace Kiv::Platform {
namespace {

constexpr UINT_PTR kTimerId = 1;

// Made while the library loads, which is what ties the ticks to the loading thread.
const MessageOnlyWindow timer_window(L"KivTimerWndClassName", GetModuleHandleW(nullptr), DefWindowProcW);
TickHandler tick_handler = nullptr;

void CALLBACK OnSystemTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (tick_handler) tick_handler();
}

}  // namespace

void StartTicks(uint32_t period, TickHandler on_tick) {
  tick_handler = on_tick;
  SetTimer(timer_window.GetHandle(), kTimerId, period, OnSystemTimer);
}

void StopTicks() {
  KillTimer(timer_window.GetHandle(), kTimerId);
  tick_handler = nullptr;
}

}  // namespace Kiv::Platform
