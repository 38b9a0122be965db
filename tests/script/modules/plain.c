/* A plain Lua module. */
#include <lauxlib.h>

static int Twice(lua_State* L) {
  lua_pushinteger(L, 2 * luaL_checkinteger(L, 1));
  return 1;
}

int luaopen_plain(lua_State* L) {
  lua_register(L, "Twice", Twice);
  /* As the function returns 0, this string is no result for the caller. */
  lua_pushliteral(L, "left on the stack");
  return 0;
}
