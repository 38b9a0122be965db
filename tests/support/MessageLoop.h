#pragma once

#include <chrono>
#include <functional>

// The host's message loop. On Windows it is a real one and time is real; headless, time passes only in here.
namespace Kiv::Testing {

/// Handles what is waiting, and lets no time pass.
void RunPending();

/// Runs the loop while `duration` passes.
void RunFor(std::chrono::milliseconds duration);

/// Runs the loop until `done` holds. False when it still does not after a minute of real time.
[[nodiscard]] bool RunUntil(const std::function<bool()>& done);

}  // namespace Kiv::Testing
