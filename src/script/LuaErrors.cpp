#include "script/LuaErrors.h"

#include <cstdlib>
#include <string>

#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"

namespace Kiv {
namespace {

// Nothing protects this, so it asks Lua for nothing that allocates, not even for the text of a number.
std::string DescribeError(lua_State* L) {
  if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
  if (lua_isinteger(L, -1)) return std::to_string(lua_tointeger(L, -1));
  if (lua_isnumber(L, -1)) return FormatGeneral(lua_tonumber(L, -1), 14);  // LUA_NUMBER_FMT, in the C locale.
  return Format("(error object is a %s value)", luaL_typename(L, -1));
}

}  // namespace

void RaiseTypeError(lua_State* L, int index, const char* expected) {
  index = lua_absindex(L, index);
  RaiseArgumentError(L, index, lua_pushfstring(L, "%s expected, got %s", expected, luaL_typename(L, index)));
}

void RaiseArgumentError(lua_State* L, int index, const char* text) {
  luaL_argerror(L, index, text);
  std::abort();  // Lua does not declare that the call never returns.
}

void LogAndPopError(lua_State* L) {
  const std::string text = DescribeError(L);
  lua_pop(L, 1);
  InvokeHostCallback(text);
}

}  // namespace Kiv
