#include "app/resources/FontSelector.h"

#include "foundation/Strings.h"

namespace Kiv::FontSelector {

std::string SelectFamily(std::string_view list, const std::function<bool(std::string_view family)>& is_installed) {
  while (!(list = TrimLeft(list, " ")).empty()) {
    // Only a comma that follows a name ends it; any other is the first character of a name.
    const std::string_view family = list.substr(0, list.find(',', 1));
    if (is_installed(family)) return std::string(family);
    list = TrimLeft(list.substr(family.size()), ",");
  }
  return {};
}

}  // namespace Kiv::FontSelector
