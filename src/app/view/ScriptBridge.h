#pragma once

#include <cstddef>
#include <string_view>

#include "app/view/EventListenerMap.h"
#include "app/view/NestingGuard.h"
#include "foundation/Event.h"
#include "script/LuaCaller.h"

// Lets scripts listen to the events of a class. Its bridge is a table that names them:
//
//     constexpr ScriptEvent<Image> kImageScriptBridge[] = {{"OnLoad", Bridge<&Image::load_event>}, ...};
//
// and its AddEventListener hands that to AddScriptListener.
namespace Kiv {

/// One entry of an EventListenerMap, and the target of its connection.
class ScriptListener final : public RefCounted {
 public:
  /// Calls `Call(function, args...)`.
  template <auto Call, class... Args>
  void Dispatch(Args... args) {
    if (!function) return;
    if (const NestingGuard guard(NestingGuard::kScriptHandler); guard) Call(function, args...);
  }

  LuaRef function;
};

template <class Owner>
struct ScriptEvent {
  std::string_view name;
  void (*connect)(Owner&, ScriptListener&);
};

/// Gives the function all of an event's arguments and wants no result.
struct CallWithAll {
  template <class... Args>
  void operator()(const LuaRef& function, const Args&... args) const {
    LuaCaller(function).Call(args...);
  }
};

/// Connects a listener to the event that is `Member` of the owner. `Call` takes the script function and the event's
/// arguments.
template <auto Member, auto Call = CallWithAll{}, class Owner>
void Bridge(Owner& owner, ScriptListener& listener) {
  const auto connect = [&]<class... Args>(Event<Args...>& event) {
    event.template Connect<&ScriptListener::Dispatch<Call, Args...>>(&listener);
  };
  connect(owner.*Member);
}

/// Makes `function` the listener of the bridge's event of exactly that name, if it has one.
template <class Owner, size_t N>
void AddScriptListener(const ScriptEvent<Owner> (&bridge)[N], Owner& owner, EventListenerMap& listeners,
                       std::string_view event_name, const LuaRef& function) {
  for (const ScriptEvent<Owner>& event : bridge) {
    if (event.name == event_name) event.connect(owner, listeners.Set(event.name, function));
  }
}

}  // namespace Kiv
