#pragma once

#include <concepts>
#include <map>
#include <string_view>

#include "foundation/RefPtr.h"

namespace Kiv {

class Controller;
class Layout;

/// The classes that a description can name in a "type" attribute. Process-wide, filled by the runtime; UI thread only.
template <class Base>
class TypeRegistry {
 public:
  static TypeRegistry& GetInstance() {
    static TypeRegistry instance;
    return instance;
  }

  /// Makes the class known by its kTypeName. A name keeps its first class.
  template <std::derived_from<Base> T>
  void Register() {
    creators_.try_emplace(T::kTypeName, []() -> RefPtr<Base> { return MakeRef<T>(); });
  }

  /// Null for an unknown name.
  RefPtr<Base> Create(std::string_view type_name) const {
    const auto found = creators_.find(type_name);
    return found != creators_.end() ? found->second() : nullptr;
  }

 private:
  TypeRegistry() = default;

  std::map<std::string_view, RefPtr<Base> (*)()> creators_;
};

using ControllerRegistry = TypeRegistry<Controller>;
using LayoutRegistry = TypeRegistry<Layout>;

}  // namespace Kiv
