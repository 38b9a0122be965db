#include "script/modules/LuaObj.h"

#include "script/modules/RuntimeLog.h"
#include "script/modules/SystemClasses.h"

namespace Kiv::Module {

LuaObj::LuaObj(RuntimeClass& runtime_class, ScriptState* state, int type)
    : record_{&runtime_class, this, 1}, state_(state), type_(type) {}

void LuaObj::Release() {
  if (--record_.referenceCount > 0) return;
  if (const RuntimeClass& runtime_class = GetClass(); runtime_class.destruct) {
    runtime_class.destruct(runtime_class.userContext, &record_);
  }
  delete this;
}

void LuaObj::PushObj(lua_State* L) {
  if (IsAlive() && state_ && state_ == ScriptState::From(L)) return PushValue(L);
  const char* face = type_ == LUA_TTABLE ? "LuaTable" : type_ == LUA_TFUNCTION ? "LuaFunction" : "LuaObj";
  RuntimeLogf("%s.PushObj:push a nil object.", face);
  lua_pushnil(L);
}

LuaValueObj::LuaValueObj(lua_State* L, int index)
    : LuaObj(GetSystemClass(lua_type(L, index)), ScriptState::From(L), lua_type(L, index)), value_(L, index) {}

void LuaValueObj::PushValue(lua_State* L) {
  if (!value_.Push(L)) lua_pushnil(L);
}

}  // namespace Kiv::Module
