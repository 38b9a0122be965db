#pragma once

#include <exception>
#include <lua.hpp>
#include <new>

// Lua is compiled as C++, so a script error is an exception that destroys the locals it passes. It must not meet a
// `catch (...)`, such as Guarded, or a noexcept function on its way.
namespace Kiv {

/// Raises the argument error "<expected> expected, got <the argument's Lua type>".
[[noreturn]] void RaiseTypeError(lua_State* L, int index, const char* expected);
/// Raises the argument error `text`.
[[noreturn]] void RaiseArgumentError(lua_State* L, int index, const char* text);

/// Passes the error value on top of the stack to the host log. A value that has no text is logged by its type.
void LogAndPopError(lua_State* L);

/// `Function`, with a C++ exception turned into a script error.
template <lua_CFunction Function>
int Protected(lua_State* L) {
  try {
    return Function(L);
  } catch (const std::bad_alloc&) {
    // In the words that Lua uses when it runs out of memory itself.
    lua_settop(L, 0);
    lua_pushliteral(L, "not enough memory");
  } catch (const std::exception& exception) {
    lua_settop(L, 0);
    lua_pushstring(L, exception.what());
  }
  return lua_error(L);
}

}  // namespace Kiv
