#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Kiv::FontSelector {

/// The first name in a comma-separated list of font families that `is_installed`, or the empty text. Spaces before a
/// name are skipped; those inside and after it belong to it.
std::string SelectFamily(std::string_view list, const std::function<bool(std::string_view family)>& is_installed);

}  // namespace Kiv::FontSelector
