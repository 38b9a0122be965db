#pragma once

#include <kiv/module.h>

namespace Kiv::Module {

/// A new table of host functions for the state. It is never freed: a module's DLL stays loaded, is not told when a
/// state ends, and may serve several states through whichever table it was given last.
RuntimeHost& CreateRuntimeHost(lua_State* L);

}  // namespace Kiv::Module
