#include "bindings/NotificationCenter.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "foundation/HostCallbackSlot.h"
#include "script/LuaCaller.h"
#include "script/ScriptState.h"

namespace Kiv {

// The centre stays for as long as the process: a state that another static object holds may close after the end of
// main, and would then come back to it. Its listeners are let go when the process ends.
NotificationCenter& NotificationCenter::GetInstance() {
  static auto& centre = *new NotificationCenter;
  static const struct ReleaseAtExit {
    ~ReleaseAtExit() { [[maybe_unused]] const auto released = std::move(centre.listeners_); }
  } release_at_exit;
  return centre;
}

bool NotificationCenter::Listen(std::string_view app_id, std::string_view event, LuaRef function) {
  ScriptState* const state = function.GetState();
  if (!state) return true;
  if (watched_states_.insert(state).second) state->AtClose([state] { GetInstance().Forget(state); });
  std::map<std::string, Listeners, std::less<>>& applications = listeners_[std::string(event)];
  applications[std::string(app_id)].push_back({std::move(function), state});
  return true;
}

bool NotificationCenter::Unlisten(std::string_view app_id, std::string_view event) {
  const auto remove = [&](const std::string& name, std::map<std::string, Listeners, std::less<>>& applications) {
    const auto found = applications.find(app_id);
    if (found == applications.end()) return;
    applications.erase(found);
    RecordRemoval(app_id, name);
  };
  if (event.empty()) {
    for (auto& [name, applications] : listeners_) remove(name, applications);
  } else if (const auto found = listeners_.find(event); found != listeners_.end()) {
    remove(found->first, found->second);
  }
  return true;
}

void NotificationCenter::Forget(const ScriptState* state) {
  watched_states_.erase(state);
  for (auto& [event, applications] : listeners_) {
    for (auto application = applications.begin(); application != applications.end();) {
      Listeners& listeners = application->second;
      std::erase_if(listeners, [state](const Listener& listener) { return listener.state == state; });
      application = listeners.empty() ? applications.erase(application) : std::next(application);
    }
  }
}

void NotificationCenter::RecordRemoval(std::string_view app_id, std::string_view event) {
  Removal& removal = removals_[{std::string(app_id), std::string(event)}];
  removal.depth = std::max(removal.depth, depth_);
  removal.restarted.clear();
}

bool NotificationCenter::TakeRestart(std::string_view app_id, std::string_view event) {
  const auto found = removals_.find({std::string(app_id), std::string(event)});
  return found != removals_.end() && found->second.depth >= depth_ && found->second.restarted.insert(depth_).second;
}

bool NotificationCenter::Notify(std::string_view target, std::string_view event, const KivData& data) {
  if (depth_ >= kMaxDepth) {
    InvokeHostCallback("Notification.Notify:nested deeper than 64, stopped at \"" + std::string(event) + "\"");
    return false;
  }
  ++depth_;
  bool called = false;
  if (target.empty()) {
    // Listeners may come and go meanwhile, so the applications are taken as they are now.
    std::vector<std::string> applications;
    if (const auto found = listeners_.find(event); found != listeners_.end()) {
      for (const auto& [app_id, listeners] : found->second) {
        if (!app_id.empty()) applications.push_back(app_id);
      }
    }
    for (const std::string& app_id : applications) called |= Notify(app_id, event, data);
  } else {
    called = NotifyApplication(target, event, data);
  }
  if (--depth_ == 0) removals_.clear();
  return called;
}

bool NotificationCenter::NotifyApplication(std::string_view app_id, std::string_view event, const KivData& data) {
  const auto found = listeners_.find(event);
  if (found == listeners_.end()) return false;
  const auto application = found->second.find(app_id);
  if (application == found->second.end()) return false;

  // The copy holds each function for the walk, whatever the listeners do to the lists.
  const Listeners listeners = application->second;
  bool called = false;
  for (const Listener& listener : listeners) {
    if (TakeRestart(app_id, event)) return Notify(app_id, event, data) || called;
    // A state that closed during the walk has taken its listeners with it.
    if (!listener.function) continue;
    LuaCaller(listener.function).Call(event, data);
    called = true;
  }
  return called;
}

}  // namespace Kiv
