#pragma once

#include <kiv/module.h>

#include <lua.hpp>

// The strings that modules hold. A table in the registry maps each text to a userdata with its use count, and the
// address of that, which is the handle, back to the text. So whatever a module forgets to release goes with the state.
namespace Kiv::Module {

/// The handle of the string at `index`, with one more use. For code that Lua called.
RuntimeString CreateLuaString(lua_State* L, int index);

// These raise no script error, and log a handle that the state does not know.

/// Gives one use back.
bool DeleteLuaString(RuntimeString handle, lua_State* L);
/// The text, or null.
const char* GetLuaString(RuntimeString handle, lua_State* L);
/// Pushes the text. False with nothing pushed.
bool PushLuaString2Stack(RuntimeString handle, lua_State* L);

}  // namespace Kiv::Module
