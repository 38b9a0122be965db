#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/KivData.h"
#include "script/LuaRef.h"

namespace Kiv {

class ScriptState;

/// The one hub through which the applications of a process notify each other by event name. Listeners are kept by
/// event and application ID and are called synchronously, each in its own script state. UI thread only.
///
/// Each script state's listeners are its own: applications that share an ID, the empty one included, all hear a
/// notification to it, but each gives up only its own listeners.
///
/// A listener may listen, unlisten and notify while it is being called. When it unlistens its own application, the
/// rest of that application's list that was being delivered is dropped, and its listeners as they are now get the
/// notification once more, one level deeper.
///
/// An event name's entry goes with its last listener, so listening under ever new names costs nothing once they are
/// given up.
class NotificationCenter {
 public:
  /// How many notifications may run inside each other. One more is logged and delivers nothing.
  static constexpr int32_t kMaxDepth = 64;

  /// What the centre holds: the event names that have an entry, and the listeners under them.
  struct Size {
    size_t events = 0;
    size_t listeners = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };

  /// The process's centre, which serves every application.
  static NotificationCenter& GetInstance();

  /// Appends the function to the application's listeners of the event; the same function may be there several times.
  /// It goes again when its script state closes, and an empty reference is not kept.
  bool Listen(std::string_view app_id, std::string_view event, LuaRef function);

  /// Removes the listeners that `state` added under the application's ID for the event, or for every event when
  /// `event` is empty. Those of other states stay, whatever their ID.
  bool Unlisten(const ScriptState& state, std::string_view app_id, std::string_view event);

  /// Calls the target application's listeners of the event with the event name and the data, or with an empty target
  /// those of every application that has a non-empty ID. True when at least one listener was called.
  bool Notify(std::string_view target, std::string_view event, const KivData& data);

  Size GetSize() const;

 private:
  struct Listener {
    LuaRef function;
    // The state is remembered apart from the reference, which forgets it as the state closes.
    const ScriptState* state = nullptr;
  };
  using Listeners = std::vector<Listener>;
  using Applications = std::map<std::string, Listeners, std::less<>>;

  // Whose listeners of which event were removed during a dispatch, and at which depths that was answered.
  using RemovalKey = std::tuple<std::string, std::string, const ScriptState*>;
  struct Removal {
    int32_t depth = 0;
    std::set<int32_t> restarted;
  };

  NotificationCenter() = default;

  /// Drops the listeners whose functions live in `state`, and no others.
  void Forget(const ScriptState* state);
  /// Removes the state's listeners of `found`'s event under the ID, and the entries that this leaves empty. Answers
  /// the entry after `found`.
  std::map<std::string, Applications, std::less<>>::iterator Remove(
      std::map<std::string, Applications, std::less<>>::iterator found, std::string_view app_id,
      const ScriptState& state);
  /// Whether a dispatch at the current depth has to start over with the state's listeners, because they were
  /// removed during it.
  bool TakeRestart(std::string_view app_id, std::string_view event, const ScriptState* state);
  /// `Notify`, one level deeper; with `only`, for that state's listeners alone.
  bool Dispatch(std::string_view target, std::string_view event, const KivData& data, const ScriptState* only);
  bool NotifyApplication(std::string_view app_id, std::string_view event, const KivData& data, const ScriptState* only);

  std::map<std::string, Applications, std::less<>> listeners_;
  std::map<RemovalKey, Removal> removals_;
  std::set<const ScriptState*> watched_states_;
  int32_t depth_ = 0;
};

}  // namespace Kiv
