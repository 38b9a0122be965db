#include "platform/TopWindows.h"

namespace Kiv::Platform {

void BringWindowsToFront(std::string_view) {}

}  // namespace Kiv::Platform
