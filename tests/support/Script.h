#pragma once

#include <string>
#include <string_view>

#include "script/LuaBinder.h"
#include "script/LuaValue.h"
#include "script/ScriptState.h"

// Runs bits of Lua for tests.
namespace Kiv::Testing {

/// Runs a chunk in the globals. An error, such as a failed assert, goes to the host log and so fails the test.
inline void RunScript(lua_State* L, std::string_view chunk) {
  LuaBinder::LuaNamespace{L}[{LuaBinder::DefScript(chunk, "=test")}];
}

/// The values of a list of expressions as tostring gives them, with ", " between them; or "error: " and its text.
inline std::string Evaluate(lua_State* thread, std::string_view expressions) {
  const std::string chunk = "return " + std::string(expressions);
  std::string text;
  RunProtected(thread, [&](lua_State* L) {
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
      text = "error: ";
    }
    for (int index = 1, count = lua_gettop(L); index <= count; ++index) {
      text.append(index > 1 ? ", " : "").append(luaL_tolstring(L, index, nullptr));
      lua_pop(L, 1);
    }
  });
  return text;
}

/// Sets a global to an object or any other single value that LuaValue can push.
template <class T>
void SetGlobal(lua_State* thread, const char* name, const T& value) {
  RunProtected(thread, [&](lua_State* L) {
    LuaArgs(L).Push(value);
    lua_setglobal(L, name);
  });
}

}  // namespace Kiv::Testing
