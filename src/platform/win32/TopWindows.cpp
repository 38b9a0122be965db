#include "platform/TopWindows.h"

#include <windows.h>

#include <string>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {
namespace {

// The enumeration always goes on to the next window.
BOOL CALLBACK BringToFrontIfWanted(HWND window, LPARAM wanted) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[260];
  if (process == GetCurrentProcessId() && GetClassNameW(window, name, 260) > 0 &&
      *reinterpret_cast<const std::wstring*>(wanted) == name) {
    SetForegroundWindow(window);
  }
  return TRUE;
}

}  // namespace

void BringWindowsToFront(std::string_view class_name) {
  const std::wstring wanted = utf8_to_wide(class_name);
  EnumWindows(BringToFrontIfWanted, reinterpret_cast<LPARAM>(&wanted));
}

}  // namespace Kiv::Platform
