#include "foundation/TimerService.h"

#include <algorithm>

#include "foundation/Export.h"
#include "platform/Clock.h"
#include "platform/TickSource.h"

namespace Kiv {
namespace {

constexpr uint32_t kTickPeriod = 10;

// The update batches that one tick has begun. A callback may destroy an application, which then needs no unlocking.
class LockedBatches {
 public:
  ~LockedBatches() {
    for (const WeakPtr<IUpdateBatch>& batch : batches_) {
      if (batch) Guarded([&] { batch->UnlockUpdate(); });
    }
  }

  void Lock(const WeakPtr<IUpdateBatch>& batch) {
    if (!batch || std::find(batches_.begin(), batches_.end(), batch.get()) != batches_.end()) return;
    batches_.push_back(batch);
    if (!batch->LockUpdate()) batches_.pop_back();
  }

 private:
  std::vector<WeakPtr<IUpdateBatch>> batches_;
};

}  // namespace

TimerService& TimerService::GetInstance() {
  // Never destroyed: other static objects remove their timers while the process exits.
  static TimerService* const instance = new TimerService;
  return *instance;
}

TimerService::TimerId TimerService::AddTimer(WeakPtr<IUpdateBatch> batch, uint32_t interval,
                                             TimerItemCallback& callback) {
  const TimerId id = ++last_id_;
  queue_.push({Platform::GetUptime() + interval, id});
  timers_.emplace(id, Timer{std::move(batch), interval, &callback});
  AdjustTickSource();
  return id;
}

void TimerService::RemoveTimer(TimerId id) {
  if (timers_.erase(id) == 0) return;
  DropDeadEntries();
  AdjustTickSource();
}

void TimerService::DropDeadEntries() {
  while (!queue_.empty() && !timers_.contains(queue_.top().id)) queue_.pop();
  // Each live timer has one entry, queued or being run by a tick.
  if (queue_.size() <= 2 * timers_.size()) return;
  std::vector<Entry> live;
  live.reserve(timers_.size());
  for (; !queue_.empty(); queue_.pop()) {
    if (timers_.contains(queue_.top().id)) live.push_back(queue_.top());
  }
  queue_ = decltype(queue_)(std::greater<>(), std::move(live));
}

void TimerService::OnTick() noexcept {
  TimerService& service = GetInstance();
  Guarded([&] { service.ProcessDue(); });
  service.AdjustTickSource();
}

// A callback may add and remove timers, and may run a message loop that delivers further ticks. So the due entries are
// taken off the queue first, and a timer is looked up anew after every call.
void TimerService::ProcessDue() {
  const uint64_t now = Platform::GetUptime();
  std::vector<Entry> due_entries;
  for (; !queue_.empty() && queue_.top().due <= now; queue_.pop()) due_entries.push_back(queue_.top());

  LockedBatches batches;
  for (const Entry& entry : due_entries) {
    const auto found = timers_.find(entry.id);
    if (found == timers_.end()) continue;
    const Timer timer = found->second;
    batches.Lock(timer.batch);
    Guarded([&] { timer.callback->OnTimer(); });
    // Counting from the due time avoids drift; a late timer does not make up for the periods it missed.
    if (timers_.contains(entry.id)) queue_.push({std::max(entry.due + timer.interval, now), entry.id});
  }
  DropDeadEntries();
}

void TimerService::AdjustTickSource() {
  if (ticking_ != timers_.empty()) return;
  ticking_ = !ticking_;
  if (ticking_) {
    Platform::StartTicks(kTickPeriod, OnTick);
  } else {
    Platform::StopTicks();
  }
}

}  // namespace Kiv
