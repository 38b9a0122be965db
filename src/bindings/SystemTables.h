#pragma once

#include <lua.hpp>

namespace Kiv::Bindings {

/// The table "Console", which writes to the debugger output.
void RegisterConsole(lua_State* L);
/// The table "Notification", through which applications notify each other.
void RegisterNotification(lua_State* L);
/// "System" with its time functions and the operating system's services, "Console" and "Notification".
void RegisterSystem(lua_State* L);

}  // namespace Kiv::Bindings
