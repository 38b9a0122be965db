#pragma once

#include <cstdint>

// The process's one periodic wake-up, delivered by the message loop of the thread that loaded the library.
namespace Kiv::Platform {

using TickHandler = void (*)() noexcept;

/// Calls `on_tick` every `period` milliseconds until StopTicks. Ticks missed by a busy thread are not made up.
void StartTicks(uint32_t period, TickHandler on_tick);

void StopTicks();

}  // namespace Kiv::Platform
