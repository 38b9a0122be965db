#include "bindings/NotificationCenter.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"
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
  auto found = listeners_.find(event);
  if (found == listeners_.end()) found = listeners_.emplace(event, Applications()).first;
  auto application = found->second.find(app_id);
  if (application == found->second.end()) application = found->second.emplace(app_id, Listeners()).first;
  application->second.push_back({std::move(function), state});
  return true;
}

bool NotificationCenter::Unlisten(const ScriptState& state, std::string_view app_id, std::string_view event) {
  if (event.empty()) {
    for (auto found = listeners_.begin(); found != listeners_.end();) found = Remove(found, app_id, state);
  } else if (const auto found = listeners_.find(event); found != listeners_.end()) {
    Remove(found, app_id, state);
  }
  return true;
}

// A delivery walks a copy of the list it delivers, so nothing here is in use by one.
auto NotificationCenter::Remove(std::map<std::string, Applications, std::less<>>::iterator found,
                                std::string_view app_id, const ScriptState& state)
    -> std::map<std::string, Applications, std::less<>>::iterator {
  Applications& applications = found->second;
  if (const auto application = applications.find(app_id); application != applications.end()) {
    const size_t removed =
        std::erase_if(application->second, [&](const Listener& listener) { return listener.state == &state; });
    // Outside a dispatch there is nothing to start over.
    if (removed > 0 && depth_ > 0) {
      Removal& removal = removals_[{std::string(app_id), found->first, &state}];
      removal.depth = std::max(removal.depth, depth_);
      removal.restarted.clear();
    }
    if (application->second.empty()) applications.erase(application);
  }
  return applications.empty() ? listeners_.erase(found) : std::next(found);
}

void NotificationCenter::Forget(const ScriptState* state) {
  watched_states_.erase(state);
  for (auto found = listeners_.begin(); found != listeners_.end();) {
    Applications& applications = found->second;
    for (auto application = applications.begin(); application != applications.end();) {
      Listeners& listeners = application->second;
      std::erase_if(listeners, [state](const Listener& listener) { return listener.state == state; });
      application = listeners.empty() ? applications.erase(application) : std::next(application);
    }
    found = applications.empty() ? listeners_.erase(found) : std::next(found);
  }
}

bool NotificationCenter::TakeRestart(std::string_view app_id, std::string_view event, const ScriptState* state) {
  if (removals_.empty()) return false;
  const auto found = removals_.find({std::string(app_id), std::string(event), state});
  return found != removals_.end() && found->second.depth >= depth_ && found->second.restarted.insert(depth_).second;
}

bool NotificationCenter::Notify(std::string_view target, std::string_view event, const KivData& data) {
  return Dispatch(target, event, data, nullptr);
}

bool NotificationCenter::Dispatch(std::string_view target, std::string_view event, const KivData& data,
                                  const ScriptState* only) {
  if (depth_ >= kMaxDepth) {
    constexpr size_t kLoggedBytes = 256;  // The name is the script's; the line has to stay one line.
    InvokeHostCallback("Notification.Notify:nested deeper than 64, stopped at \"" + ForLogLine(event, kLoggedBytes) +
                       "\"");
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
    for (const std::string& app_id : applications) called |= Dispatch(app_id, event, data, nullptr);
  } else {
    called = NotifyApplication(target, event, data, only);
  }
  if (--depth_ == 0) removals_.clear();
  return called;
}

bool NotificationCenter::NotifyApplication(std::string_view app_id, std::string_view event, const KivData& data,
                                           const ScriptState* only) {
  const auto found = listeners_.find(event);
  if (found == listeners_.end()) return false;
  const auto application = found->second.find(app_id);
  if (application == found->second.end()) return false;

  // The copy holds each function for the walk, whatever the listeners do to the lists.
  const Listeners listeners = application->second;
  // The states whose listeners were removed during the walk, and which heard the rest from a deeper one.
  std::vector<const ScriptState*> restarted;
  bool called = false;
  for (const Listener& listener : listeners) {
    if ((only && listener.state != only) || std::ranges::find(restarted, listener.state) != restarted.end()) continue;
    if (TakeRestart(app_id, event, listener.state)) {
      restarted.push_back(listener.state);
      called |= Dispatch(app_id, event, data, listener.state);
      continue;
    }
    // A state that closed during the walk has taken its listeners with it, and one that has ended hears nothing.
    const LuaCaller caller(listener.function);
    if (!caller.CanCall()) continue;
    caller.Call(event, data);
    called = true;
  }
  return called;
}

NotificationCenter::Size NotificationCenter::GetSize() const {
  Size size{.events = listeners_.size()};
  for (const auto& [event, applications] : listeners_) {
    for (const auto& [app_id, listeners] : applications) size.listeners += listeners.size();
  }
  return size;
}

}  // namespace Kiv
