#pragma once

#include <string_view>

namespace Kiv::Platform {

/// Brings each top-level window of this process whose window class is exactly `class_name` to the foreground.
void BringWindowsToFront(std::string_view class_name);

}  // namespace Kiv::Platform
