#pragma once

#include <string_view>
#include <vector>

#include "foundation/RefPtr.h"

namespace Kiv {

class LuaRef;
class ScriptListener;

/// The script functions that listen to one object: at most one for each event name. ScriptBridge.h connects them to
/// the object's events, and a connection ends with its entry.
class EventListenerMap {
 public:
  EventListenerMap();
  ~EventListenerMap();

  /// Stores `function` in place of any other. `name` must live as long as the process.
  ScriptListener& Set(std::string_view name, const LuaRef& function);
  /// Empty when there is none.
  LuaRef Get(std::string_view name) const;

  /// A function that is removed is not called again, not even by a raise in progress.
  void Remove(std::string_view name);
  void Clear();

 private:
  struct Entry {
    std::string_view name;
    RefPtr<ScriptListener> listener;
  };

  std::vector<Entry> entries_;
};

}  // namespace Kiv
