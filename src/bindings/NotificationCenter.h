#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/KivData.h"
#include "script/LuaRef.h"

namespace Kiv {

class ScriptState;

/// The one hub through which the applications of a process notify each other by event name. Listeners are kept by
/// event and application ID and are called synchronously, each in its own script state. UI thread only.
///
/// A listener may listen, unlisten and notify while it is being called. When it unlistens its own application, the
/// rest of the list that was being delivered is dropped, and the application's listeners as they are now get the
/// notification once more, one level deeper.
class NotificationCenter {
 public:
  /// How many notifications may run inside each other. One more is logged and delivers nothing.
  static constexpr int32_t kMaxDepth = 64;

  /// The process's centre, which serves every application.
  static NotificationCenter& GetInstance();

  /// Appends the function to the application's listeners of the event; the same function may be there several times.
  /// It goes again when its script state closes, and an empty reference is not kept.
  bool Listen(std::string_view app_id, std::string_view event, LuaRef function);

  /// Removes the application's listeners of the event, or of every event when `event` is empty. An empty ID is an
  /// application's like any other: it stands for no other application.
  bool Unlisten(std::string_view app_id, std::string_view event);

  /// Calls the target application's listeners of the event with the event name and the data, or with an empty target
  /// those of every application that has a non-empty ID. True when at least one listener was called.
  bool Notify(std::string_view target, std::string_view event, const KivData& data);

 private:
  struct Listener {
    LuaRef function;
    // The state is remembered apart from the reference, which forgets it as the state closes.
    const ScriptState* state = nullptr;
  };
  using Listeners = std::vector<Listener>;

  struct Removal {
    int32_t depth = 0;
    std::set<int32_t> restarted;
  };

  NotificationCenter() = default;

  /// Drops the listeners whose functions live in `state`, and no others.
  void Forget(const ScriptState* state);
  void RecordRemoval(std::string_view app_id, std::string_view event);
  /// Whether a dispatch at the current depth has to start over, because the pair's listeners were removed during it.
  bool TakeRestart(std::string_view app_id, std::string_view event);
  bool NotifyApplication(std::string_view app_id, std::string_view event, const KivData& data);

  std::map<std::string, std::map<std::string, Listeners, std::less<>>, std::less<>> listeners_;
  std::map<std::pair<std::string, std::string>, Removal> removals_;
  std::set<const ScriptState*> watched_states_;
  int32_t depth_ = 0;
};

}  // namespace Kiv
