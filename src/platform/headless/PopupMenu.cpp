#include "platform/PopupMenu.h"

namespace Kiv::Platform {

// No window is ever active.
std::optional<int32_t> ShowPopupMenu(std::span<const MenuItem>) { return std::nullopt; }
void CloseActiveWindow() {}

}  // namespace Kiv::Platform
