#include "platform/TopWindows.h"

#include <windows.h>

#include <string>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

void BringWindowsToFront(std::string_view class_name) {
  std::wstring wanted = utf8_to_wide(class_name);
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[260];
        if (process == GetCurrentProcessId() && GetClassNameW(window, name, 260) > 0 &&
            *reinterpret_cast<const std::wstring*>(parameter) == name) {
          SetForegroundWindow(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&wanted));
}

}  // namespace Kiv::Platform
