/*
 * Finds entries by a front-to-back search on the event name. Set reuses or adds an entry and
 * returns its listener, which the script bridge then connects to the event. Remove empties the
 * listener before it drops the entry, so a call that arrives late finds no function.
 */
#include "app/view/EventListenerMap.h"

#include <algorithm>

#include "app/view/ScriptBridge.h"

namespace Kiv {

EventListenerMap::EventListenerMap() = default;

EventListenerMap::~EventListenerMap() = default;

ScriptListener& EventListenerMap::Set(std::string_view name, const LuaRef& function) {
  auto entry = std::ranges::find(entries_, name, &Entry::name);
  // Only a new name gets a new listener; for a known name the function is swapped inside the
  // existing one.
  if (entry == entries_.end()) entry = entries_.insert(entry, {name, MakeRef<ScriptListener>()});
  entry->listener->function = function;
  return *entry->listener;
}

LuaRef EventListenerMap::Get(std::string_view name) const {
  const auto entry = std::ranges::find(entries_, name, &Entry::name);
  return entry == entries_.end() ? LuaRef() : entry->listener->function;
}

void EventListenerMap::Remove(std::string_view name) {
  const auto entry = std::ranges::find(entries_, name, &Entry::name);
  if (entry == entries_.end()) return;
  // A listener that is being called outlives its entry.
  entry->listener->function = {};
  entries_.erase(entry);
}

void EventListenerMap::Clear() {
  while (!entries_.empty()) Remove(entries_.front().name);
}

}  // namespace Kiv
