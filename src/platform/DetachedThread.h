#pragma once

#include <functional>

namespace Kiv::Platform {

/// Runs `work` on a thread of its own that no one waits for, for a call of the system that cannot be interrupted.
/// Until `work` returns, the thread keeps the library that holds this code loaded, so that a host may unload it
/// meanwhile. False when no thread could be made.
bool RunDetached(std::function<void()> work);

}  // namespace Kiv::Platform
