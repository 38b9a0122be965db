#include "platform/PopupMenu.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

std::optional<MenuChoice> ShowPopupMenu(std::span<const MenuItem> items) {
  const HWND owner = GetActiveWindow();
  if (!owner) return std::nullopt;
  const HMENU menu = CreatePopupMenu();
  if (!menu) return MenuChoice{0, owner};
  for (const MenuItem& item : items) {
    if (item.label.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING | (item.greyed ? MF_GRAYED : 0), static_cast<uint32_t>(item.command),
                  utf8_to_wide(item.label).c_str());
    }
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, cursor.x, cursor.y, 0, owner, nullptr);
  DestroyMenu(menu);
  return MenuChoice{chosen, owner};
}

bool IsForegroundWindow(void* window) { return window && GetForegroundWindow() == static_cast<HWND>(window); }

void CloseWindow(void* window) {
  // A null window would post the message to the thread instead.
  if (window && IsWindow(static_cast<HWND>(window))) PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
}

}  // namespace Kiv::Platform
