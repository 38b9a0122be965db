#pragma once

#include <string_view>

namespace Kiv::Platform {

/// Hands the URL to the program that the user opens such URLs with. Whatever it names is opened, programs too, so the
/// caller decides what may be passed. False when nothing was started.
bool OpenUrl(std::string_view url);

}  // namespace Kiv::Platform
