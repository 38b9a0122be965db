#pragma once

#include <atomic>
#include <functional>
#include <list>

namespace Kiv::Http {

/// Tells a thread that waits for another one on the client's behalf that the client has begun to stop, so that it can
/// give up before kivHTTPShutdown waits for it. Any thread.
///
///   StopWatch watch([&] { std::lock_guard lock(mutex); changed.notify_all(); });
///   std::unique_lock lock(mutex);
///   changed.wait(lock, [&] { return done || watch.Stopping(); });
class StopWatch {
 public:
  /// `wake` runs once, on the thread that stops the client, when the stop begins; never after the watch has gone, and
  /// not at all when the client is stopping or stopped already.
  explicit StopWatch(std::function<void()> wake);
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;
  /// Waits for a `wake` under way, so it must not be destroyed while holding what `wake` takes.
  ~StopWatch();

  /// Whether the client has begun to stop, or is not running, since the watch was made.
  bool Stopping() const { return stopping_; }

 private:
  friend void WakeStopWatches();
  std::function<void()> wake_;
  std::atomic<bool> stopping_ = false;
  std::list<StopWatch*>::iterator position_;
};

}  // namespace Kiv::Http
