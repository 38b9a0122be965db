#include "script/LuaRef.h"

#include <string>

#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"
#include "script/LuaObject.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

bool CanIndexTop(lua_State* L) {
  if (lua_istable(L, -1)) return true;
  if (luaL_getmetafield(L, -1, "__index") == LUA_TNIL) return false;
  lua_pop(L, 1);
  return true;
}

// Replaces the value on top of the stack with its field. False when it has no such field.
bool Descend(lua_State* L, std::string_view name) {
  if (!CanIndexTop(L)) return false;
  lua_pushlstring(L, name.data(), name.size());
  const int type = lua_gettable(L, -2);
  lua_remove(L, -2);
  return type != LUA_TNIL;
}

}  // namespace

LuaRef::LuaRef(lua_State* L, int index) : entry_(MakeRef<Entry>()) {
  entry_->state = ScriptState::From(L);
  if (!entry_->state) return;
  lua_pushvalue(L, index);
  entry_->ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef LuaRef::KeptBy(lua_State* L, int index, int keeper) {
  LuaRef kept;
  kept.entry_ = MakeRef<Entry>();
  kept.entry_->state = ScriptState::From(L);
  const KivObject* object = ToObject(L, keeper);
  if (!kept.entry_->state || !object || lua_isnil(L, index) || !KeepValue(L, keeper, index, kept.entry_.get())) {
    return {};
  }
  kept.entry_->keeper = object;
  return kept;
}

LuaRef::Entry::~Entry() {
  lua_State* L = state ? state->GetLuaState() : nullptr;
  if (keeper) {
    ReleaseKeptValue(L, keeper, this);
  } else if (L && lua_checkstack(L, 1)) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
  }
}

LuaRef LuaRef::Held() const {
  if (!entry_ || !entry_->keeper) return *this;
  LuaRef held;
  if (const ScriptState* state = GetState()) {
    RunProtected(state->GetLuaState(), [&](lua_State* L) {
      if (PushKeptValue(L, entry_.get())) held = LuaRef(L, -1);
    });
  }
  return held ? held : *this;
}

bool LuaRef::IsEmpty() const {
  const ScriptState* state = GetState();
  if (!state) return true;
  return entry_->keeper ? !HasKeptValue(state->GetLuaState(), entry_.get()) : entry_->ref == LUA_REFNIL;
}

ScriptState* LuaRef::GetState() const {
  ScriptState* state = entry_ ? entry_->state.get() : nullptr;
  return state && state->GetLuaState() ? state : nullptr;
}

bool LuaRef::Push(lua_State* L) const {
  if (IsEmpty()) return false;
  if (L != entry_->state->GetLuaState() && entry_->state != ScriptState::From(L)) return false;
  if (entry_->keeper) return PushKeptValue(L, entry_.get());
  lua_rawgeti(L, LUA_REGISTRYINDEX, entry_->ref);
  return true;
}

LuaRef LookupScriptFunction(lua_State* thread, std::string_view path) {
  constexpr size_t kLoggedBytes = 256;  // The path is the package's; the line has to stay one line.
  LuaRef function;
  // A path that leads nowhere binds nothing, and the log says which path it was.
  const auto report_missing = [&] {
    if (!path.empty()) InvokeHostCallback(ForLogLine(path, kLoggedBytes) + " is not defined.");
  };
  RunProtected(thread, [&](lua_State* L) {
    lua_pushglobaltable(L);
    std::string_view rest = path;
    for (size_t dot; (dot = rest.find('.')) != rest.npos; rest.remove_prefix(dot + 1)) {
      if (!Descend(L, rest.substr(0, dot))) return report_missing();
    }
    if (!Descend(L, rest)) {
      report_missing();
    } else if (lua_isfunction(L, -1)) {
      function = LuaRef(L, -1);
    } else {
      InvokeHostCallback(ForLogLine(rest, kLoggedBytes) + " is not a function.");
    }
  });
  return function;
}

}  // namespace Kiv
