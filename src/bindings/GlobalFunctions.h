#pragma once

#include <lua.hpp>

namespace Kiv::Bindings {

/// The global functions that act on the running application: "CreateView", "CreateRootView", "DestroyRootView",
/// "GetRootView", "GetTemplate" and "Exit".
void RegisterGlobalFunctions(lua_State* L);

}  // namespace Kiv::Bindings
