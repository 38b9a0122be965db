#include "script/RawAccess.h"

namespace Kiv {

int RawGetField(lua_State* L, int index, const char* name) {
  index = lua_absindex(L, index);
  lua_pushstring(L, name);
  return lua_rawget(L, index);
}

void RawSetField(lua_State* L, int index, const char* name) {
  index = lua_absindex(L, index);
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, index);
}

bool HasRawField(lua_State* L, int index, const char* name) {
  const int type = RawGetField(L, index, name);
  lua_pop(L, 1);
  return type != LUA_TNIL;
}

void PushWeakTable(lua_State* L, int index, const char* name) {
  index = lua_absindex(L, index);
  if (RawGetField(L, index, name) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  RawSetField(L, index, name);
}

void PushFieldTable(lua_State* L, int index, const char* mark) {
  index = lua_absindex(L, index);
  if (lua_getuservalue(L, index) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushboolean(L, true);
  lua_setfield(L, -2, mark);
  lua_pushvalue(L, -1);
  lua_setuservalue(L, index);
}

}  // namespace Kiv
