#pragma once

#include <kiv/script_engine.h>

#include <functional>
#include <lua.hpp>
#include <vector>

#include "foundation/Object.h"
#include "script/LuaErrors.h"

namespace Kiv {

/// A Lua state as native code knows it. An application makes its own; one that a host made gets a ScriptState the first
/// time it is asked for one, and keeps it until the host closes it.
///
/// Almost any Lua function may raise an error, if only from a script's finaliser. So native code touches a state either
/// inside a function that Lua called, or inside Run.
class ScriptState final : public RefCounted, private KivScriptEngine {
 public:
  /// A new state with the standard libraries except "io" and "package". Out of memory, it is closed from the start.
  explicit ScriptState(WeakPtr<KivObject> owner = nullptr);

  /// The state that `thread`, its main thread or any of its coroutines, belongs to. Null for null and while it closes.
  static ScriptState* From(lua_State* thread);

  /// The handle that hosts know a state by, and back. Null stays null.
  KivScriptEngine* GetHandle() { return this; }
  static ScriptState* FromHandle(KivScriptEngine* engine) { return static_cast<ScriptState*>(engine); }

  /// The main thread; null once closed.
  lua_State* GetLuaState() const { return L; }

  /// The application. Null once that is gone, and for a host's own state.
  KivObject* GetOwner() const { return owner_.get(); }
  /// Whether a host made the Lua state, which then runs no application.
  bool IsHostsOwn() const { return borrowed_; }

  void SetHook(lua_Hook hook, int mask);

  /// Calls `body(lua_State*)` in protected mode on the main thread, with an empty stack frame that is dropped
  /// afterwards, and with the owner held. False if the state is closed, or if the body raised an error, which goes to
  /// the host log.
  template <class Body>
  bool Run(const Body& body) {
    return RunErased([](lua_State* thread, const void* erased) { (*static_cast<const Body*>(erased))(thread); }, &body);
  }

  /// Closes the state, which releases every object that scripts hold and makes every LuaRef inert. While a script is
  /// running this waits until the outermost Run returns.
  void Close();

  /// From now on native code calls none of the state's functions: no event reaches its scripts. What runs now runs to
  /// its end, and the state stays open.
  void RefuseCalls() { refuses_calls_ = true; }
  bool RefusesCalls() const { return refuses_calls_; }

  /// Calls `action` when the state closes, while it can still be used. Actions run in the order they were given.
  void AtClose(std::function<void()> action) { close_actions_.push_back(std::move(action)); }

 private:
  using ErasedBody = void (*)(lua_State*, const void*);
  struct Borrowed {};

  ScriptState(Borrowed, lua_State* main_thread);
  ~ScriptState() override;

  static int Borrow(lua_State* main_thread);
  static int GiveBack(lua_State* main_thread);

  bool RunErased(ErasedBody call, const void* body);
  bool IsRunning() const;
  /// Runs the close actions and cuts the links between this and the Lua state, which it returns.
  lua_State* Detach();

  WeakPtr<KivObject> owner_;
  std::vector<std::function<void()>> close_actions_;
  int run_depth_ = 0;
  bool close_requested_ = false;
  bool refuses_calls_ = false;
  const bool borrowed_ = false;
};

/// ScriptState::Run on the state that `thread` belongs to. The body is given the main thread.
template <class Body>
bool RunProtected(lua_State* thread, const Body& body) {
  ScriptState* state = ScriptState::From(thread);
  return state && state->Run(body);
}

}  // namespace Kiv
