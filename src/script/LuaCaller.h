#pragma once

#include <optional>
#include <utility>

#include "script/LuaValue.h"
#include "script/ScriptState.h"

namespace Kiv {

/// Calls a script function from anywhere in native code, with arguments of any type that LuaValue can push:
///
///     LuaCaller(listener).Call(sender, point, button);
///
/// Pushing, calling and converting are one protected call. An error goes to the host log, and the stack is left as it
/// was. An empty reference calls nothing, nor does a function of a state that refuses calls. The script may drop or
/// replace the reference meanwhile.
class LuaCaller {
 public:
  explicit LuaCaller(LuaRef function) : function_(std::move(function)) {}

  /// Whether a call would run the function: it is there, and its state takes calls.
  bool CanCall() const;

  /// Whether the function ran to its end.
  template <class... Arguments>
  bool Call(const Arguments&... arguments) const {
    return CallFunction(nullptr, arguments...);
  }

  /// The function's first result, which is null if it returned none. Empty if it failed or the result cannot be
  /// converted.
  template <class... Arguments>
  std::optional<KivData> CallForResult(const Arguments&... arguments) const {
    KivData result;
    if (!CallFunction(&result, arguments...)) return std::nullopt;
    return result;
  }

 private:
  template <class... Arguments>
  bool CallFunction(KivData* result, const Arguments&... arguments) const {
    ScriptState* state = GetCallableState();
    return state && state->Run([&](lua_State* L) {
      // No argument takes more than a rectangle's four places.
      luaL_checkstack(L, 4 * sizeof...(Arguments) + LUA_MINSTACK, nullptr);
      LuaArgs pushed(L);
      pushed.Push(function_, arguments...);
      lua_call(L, pushed.GetResultCount() - 1, result ? 1 : 0);
      if (result) *result = LuaToKivData(L, -1);
    });
  }

  ScriptState* GetCallableState() const;

  const LuaRef function_;
};

}  // namespace Kiv
