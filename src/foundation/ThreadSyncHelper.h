#pragma once

#include <functional>

// Carries work from any thread to the UI thread.
namespace Kiv {

namespace ThreadSyncHelper {

/// Makes the calling thread the one that work is carried to, unless an earlier call (or an earlier piece of work) has
/// chosen one. So the UI thread calls this before it starts other threads. False when no work can be carried.
bool Init();

}  // namespace ThreadSyncHelper

/// Queues `work` for the UI thread's message loop and returns at once. False when it will not run.
bool PostToUiThread(std::function<void()> work);

/// Returns when `work` has run on the UI thread; false when it did not. The UI thread must never wait for a thread
/// that may be in here.
bool SendToUiThread(std::function<void()> work);

}  // namespace Kiv
