#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Kiv::Platform {

/// An item with an empty label is a separator.
struct MenuItem {
  int32_t command = 0;
  std::string label;
  bool greyed = false;
};

/// What the user chose, and the native window that the menu belonged to.
struct MenuChoice {
  /// 0 when the menu was dismissed.
  int32_t command = 0;
  void* owner = nullptr;
};

/// Shows the items as a popup menu at the mouse cursor, owned by the active window, and waits until the user chooses.
/// Nothing when no window of this thread is active.
std::optional<MenuChoice> ShowPopupMenu(std::span<const MenuItem> items);

/// Whether the window is still the one in the foreground, to which typed keys go.
bool IsForegroundWindow(void* window);

/// Asks the window to close, as its close box would. Nothing for one that is gone.
void CloseWindow(void* window);

}  // namespace Kiv::Platform
