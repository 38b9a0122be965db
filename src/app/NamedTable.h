#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/RefPtr.h"

namespace Kiv {

/// Counted objects by name. An entry is never replaced or removed, so it is valid for as long as the table.
template <class T>
class NamedTable {
 public:
  /// False when `entry` is null or the name is taken.
  bool Insert(std::string_view name, T* entry) {
    return entry && entries_.try_emplace(std::string(name), entry).second;
  }

  T* Find(std::string_view name) const {
    const auto found = entries_.find(name);
    return found != entries_.end() ? found->second.get() : nullptr;
  }

 private:
  std::map<std::string, RefPtr<T>, std::less<>> entries_;
};

}  // namespace Kiv
