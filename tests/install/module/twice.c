/*
 * A Lua module that consists of one function, which doubles its number.
 */
#include <lauxlib.h>
#include <lua.h>

static int twice(lua_State* L) {
  lua_pushnumber(L, 2 * luaL_checknumber(L, 1));
  return 1;
}

__declspec(dllexport) int luaopen_twice(lua_State* L) {
  lua_pushcfunction(L, twice);
  return 1;
}
