#pragma once

#include <string_view>

namespace Kiv::Platform {

/// Whether the system has a font family of that name, in any letter case. Windows compares only the first 31
/// characters. An empty name matches any family.
bool IsFontFamilyInstalled(std::string_view family);

}  // namespace Kiv::Platform
