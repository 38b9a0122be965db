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

/// Shows the items as a popup menu at the mouse cursor, owned by the active window, and waits until the user chooses.
/// The chosen item's command, 0 when the menu was dismissed; nothing when no window of this thread is active.
std::optional<int32_t> ShowPopupMenu(std::span<const MenuItem> items);

/// Asks the active window to close, as its close box would.
void CloseActiveWindow();

}  // namespace Kiv::Platform
