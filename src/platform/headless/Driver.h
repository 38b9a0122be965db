#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

// With no operating system to do it, the program around the library moves time on and runs the message loop.
namespace Kiv::Platform::Headless {

/// Moves the clock on without delivering a tick, as if the UI thread had been busy.
void SkipTime(uint64_t milliseconds);

/// Moves the clock on and delivers each tick that falls into that time.
void AdvanceTime(uint64_t milliseconds);

/// Whether ticks are being asked for.
bool IsTicking();

/// Runs the work queued for the message window, after waiting up to `patience` of real time for the first to come.
void RunQueuedWork(std::chrono::milliseconds patience = {});

/// Takes the place of a debugger. With no reader the debug output is dropped.
void SetDebugOutputReader(void (*reader)(std::string_view text));

}  // namespace Kiv::Platform::Headless
