#pragma once

#include <kiv/module.h>

namespace Kiv::Module {

/// A new table of host functions for the state. Every state has one of its own, since the state's pointer follows the
/// functions in it, where a module reads it whenever it needs its state, the host module among them, and several states
/// run at once. It is never freed: a module's DLL stays loaded, is not told when a state ends, and may serve several
/// states through whichever table it was given last; once the state has closed, its pointer there is null, so a late
/// call fails rather than reach freed memory or another state.
RuntimeHost& CreateRuntimeHost(lua_State* L);

}  // namespace Kiv::Module
