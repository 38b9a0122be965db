#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "foundation/WeakPtr.h"

namespace Kiv {

/// What a timer calls.
class TimerItemCallback {
 public:
  virtual void OnTimer() = 0;

 protected:
  ~TimerItemCallback() = default;
};

/// Something that can collect its repaint requests and send them together: an application.
class IUpdateBatch {
 public:
  /// Begins a batch, or nests one. Only a call that answers true is followed by UnlockUpdate.
  virtual bool LockUpdate() = 0;
  virtual bool UnlockUpdate() = 0;

 protected:
  ~IUpdateBatch() = default;
};

/// Runs all periodic work of the process from one 10 ms tick on the UI thread, which stops when no timer is left.
class TimerService {
 public:
  /// Never 0 and never reused.
  using TimerId = uint64_t;

  static TimerService& GetInstance();

  /// Calls `callback` every `interval` milliseconds until the timer is removed, which must happen before the callback
  /// is destroyed. All calls of one tick that share a `batch` (it may be null) run inside one lock of it.
  TimerId AddTimer(WeakPtr<IUpdateBatch> batch, uint32_t interval, TimerItemCallback& callback);

  /// Takes effect at once, also in the middle of a tick. An unknown id is ignored.
  void RemoveTimer(TimerId id);

  /// The entries in the queue, of removed timers as well as of live ones.
  size_t GetQueueLength() const { return queue_.size(); }

 private:
  struct Timer {
    WeakPtr<IUpdateBatch> batch;
    uint32_t interval;
    TimerItemCallback* callback;
  };

  // The entry of a removed timer stays queued until it reaches the top, or until the dead entries outnumber the live
  // ones and are all taken out at once.
  struct Entry {
    auto operator<=>(const Entry&) const = default;

    uint64_t due;
    TimerId id;
  };

  TimerService() = default;

  static void OnTick() noexcept;
  void ProcessDue();
  void DropDeadEntries();
  void AdjustTickSource();

  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
  std::unordered_map<TimerId, Timer> timers_;
  TimerId last_id_ = 0;
  bool ticking_ = false;
};

}  // namespace Kiv
