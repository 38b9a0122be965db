#pragma once

#include <string_view>

#include "foundation/RefCounted.h"

struct lua_State;

namespace Kiv {

class ScriptState;

/// Keeps a script value, usually a function, for native code. Copies share the one registry entry.
///
/// It belongs to the state, not to the coroutine that made it, and is empty once that state has closed.
class LuaRef {
 public:
  LuaRef() = default;
  /// Refers to the value at `index`. Like any use of the stack, this is for code that Lua called.
  LuaRef(lua_State* L, int index);

  /// Refers to the value at `index` as the object at `keeper` keeps it: in that object's userdata, so that the value
  /// lives as long as the userdata does (see KeepValue), and no longer. Empty when `keeper` is no object.
  static LuaRef KeptBy(lua_State* L, int index, int keeper);

  /// The same value, held by a reference of the registry's own for as long as the result lives, whoever kept it. Code
  /// that raises an event holds what it fires so for the whole firing, since one function may let go of the object
  /// that keeps the others. This itself when nothing can be held, so that a call still says why it failed. Safe to
  /// call from anywhere.
  LuaRef Held() const;

  /// Whether there is no value: none was given, it was nil, or its state has closed.
  bool IsEmpty() const;
  explicit operator bool() const { return !IsEmpty(); }

  /// Null when there is none or it has closed.
  ScriptState* GetState() const;

  /// Pushes the value on any thread of its state. False, with nothing pushed, when empty or `L` is of another state.
  bool Push(lua_State* L) const;

 private:
  struct Entry final : RefCounted {
    ~Entry() override;

    WeakPtr<ScriptState> state;
    int ref = -1;
    // The address of the object that keeps the value, whose key is this entry's address; null for the registry's.
    const void* keeper = nullptr;
  };

  RefPtr<Entry> entry_;
};

/// The function at a dotted path from the globals, such as "app.handlers.onStart". Empty when the path leads nowhere,
/// and also, with a line in the host log, when it leads to something else. Safe to call from anywhere.
LuaRef LookupScriptFunction(lua_State* L, std::string_view path);

}  // namespace Kiv
