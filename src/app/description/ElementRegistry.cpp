#include "app/description/ElementRegistry.h"

namespace Kiv {

ElementRegistry& ElementRegistry::GetInstance() {
  static ElementRegistry instance;
  return instance;
}

const ElementRegistry::ElementType* ElementRegistry::Find(std::string_view element_name) const {
  const auto found = types_.find(element_name);
  return found != types_.end() ? &found->second : nullptr;
}

}  // namespace Kiv
