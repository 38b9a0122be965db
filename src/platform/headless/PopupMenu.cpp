#include "platform/PopupMenu.h"

namespace Kiv::Platform {

// No window is ever active.
std::optional<MenuChoice> ShowPopupMenu(std::span<const MenuItem>) { return std::nullopt; }
bool IsForegroundWindow(void*) { return false; }
void CloseWindow(void*) {}

}  // namespace Kiv::Platform
