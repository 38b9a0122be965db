/*
 * Drives the timer service with a simulated clock, so that the times of calls can be compared
 * exactly. TestTimer registers itself on construction, notes the time of each call relative to its
 * own start, and unregisters on destruction. AdvanceTime delivers ticks 10 ms apart, and timers
 * run on the first tick at or after they are due. The tests cover periods, removal, callbacks that
 * change the set of timers or run a nested loop, and batches.
 */
#include "foundation/TimerService.h"

#include <memory>

#include "platform/Clock.h"
#include "platform/headless/Driver.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Platform::Headless::AdvanceTime;
using Platform::Headless::IsTicking;

// Records when it was called, in milliseconds since it was made.
struct TestTimer final : TimerItemCallback {
  explicit TestTimer(uint32_t interval, WeakPtr<IUpdateBatch> batch = {})
      : id(TimerService::GetInstance().AddTimer(batch, interval, *this)) {}
  // The service calls back into this object, so the registration must not outlive it. Tests may
  // also call Remove earlier; removing twice does no harm.
  ~TestTimer() { Remove(); }

  void Remove() const { TimerService::GetInstance().RemoveTimer(id); }

  void OnTimer() override {
    calls.push_back(Platform::GetUptime() - start);
    if (action) action();
  }

  const TimerService::TimerId id;
  const uint64_t start = Platform::GetUptime();
  std::vector<uint64_t> calls;
  std::function<void()> action;
};

struct Batch final : Weakable, IUpdateBatch {
  explicit Batch(std::string& trace) : trace(trace) {}
  bool LockUpdate() override { return trace += '(', true; }
  bool UnlockUpdate() override { return trace += ')', true; }

  std::string& trace;
};

class TimerServiceTest : public testing::Test {
  void TearDown() override {
    // The timers of a test are locals and already gone here, so the tick has to stop within this
    // second.
    AdvanceTime(1000);
    EXPECT_FALSE(IsTicking());
  }
};

TEST_F(TimerServiceTest, TimersKeepTheirPeriodWithoutDrift) {
  const TestTimer uneven(25);
  const TestTimer every_tick(0);
  AdvanceTime(100);
  // Due at 25, 50, 75 and 100, the calls come on the ticks at 30, 50, 80 and 100. The next due
  // time counts from the last one and not from the late call, or the delays would add up.
  EXPECT_THAT(uneven.calls, ElementsAre(30, 50, 80, 100));
  EXPECT_EQ(every_tick.calls.size(), 10);
}

TEST_F(TimerServiceTest, TicksStopWithTheLastLiveTimer) {
  auto timer = std::make_unique<TestTimer>(100);
  const TimerService::TimerId removed = timer->id;
  const TestTimer other(3'600'000);
  timer.reset();
  EXPECT_TRUE(IsTicking());
  // A reminder that was cancelled does not keep the tick running for the hour it would have waited.
  other.Remove();
  EXPECT_FALSE(IsTicking());

  timer = std::make_unique<TestTimer>(100);
  // Identifiers are not reused, so an old one cannot remove a newer timer.
  EXPECT_GT(timer->id, removed);
}

TEST_F(TimerServiceTest, RemovedTimersDoNotPileUpInTheQueue) {
  TimerService& service = TimerService::GetInstance();
  const TestTimer live(10);
  // Each temporary is added and removed within its own statement.
  for (int i = 0; i < 100'000; ++i) TestTimer(3'600'000);
  EXPECT_LE(service.GetQueueLength(), 2u);

  // Those that come due first go as they reach the top.
  const TestTimer later(3'600'000);
  for (int i = 0; i < 3; ++i) TestTimer(5);
  AdvanceTime(10);
  EXPECT_EQ(service.GetQueueLength(), 2u);
  EXPECT_THAT(live.calls, ElementsAre(10));
}

TEST_F(TimerServiceTest, MissedPeriodsAreNotMadeUp) {
  const TestTimer timer(100);
  Platform::Headless::SkipTime(1000);
  AdvanceTime(200);
  // The skipped 1000 ms hold ten periods but bring only two calls, at 1000 and 1010. After that
  // the timer is back on multiples of 100.
  EXPECT_THAT(timer.calls, ElementsAre(1000, 1010, 1100, 1200));
}

TEST_F(TimerServiceTest, ACallbackMayAddAndRemoveTimers) {
  TestTimer first(50);
  auto second = std::make_unique<TestTimer>(50);
  std::unique_ptr<TestTimer> added;
  second->action = [] { ADD_FAILURE() << "A removed timer ran."; };
  first.action = [&] {
    first.Remove();
    // Both timers are due in the same tick, so the second is destroyed while its call is still
    // pending.
    second.reset();
    added = std::make_unique<TestTimer>(0);
  };
  AdvanceTime(70);
  EXPECT_THAT(first.calls, ElementsAre(50));
  // The timer made at 50 does not run in the tick that created it, but in the next two, at 60 and
  // 70.
  EXPECT_THAT(added->calls, ElementsAre(10, 20));
}

TEST_F(TimerServiceTest, ACallbackMayRunAMessageLoop) {
  TestTimer modal(10);
  const TestTimer other(30);
  modal.action = [&] {
    // The nested loop runs from 10 to 70. The modal timer is not entered again while its callback
    // is still active, but the other one keeps its period throughout.
    AdvanceTime(60);
    modal.Remove();
  };
  AdvanceTime(100);
  EXPECT_THAT(modal.calls, ElementsAre(10));
  EXPECT_THAT(other.calls, ElementsAre(30, 60, 90));
}

TEST_F(TimerServiceTest, OneTickIsOneBatchAndADestroyedBatchIsNotUnlocked) {
  std::string trace;
  auto batch = std::make_unique<Batch>(trace);
  TestTimer a(10, batch.get());
  TestTimer b(10, batch.get());
  a.action = [&] { trace += 'a'; };
  b.action = [&] { trace += 'b'; };
  AdvanceTime(10);
  // Two timers that share a batch are enclosed by one lock and one unlock. The exchange also
  // empties the trace for the next tick.
  EXPECT_EQ(std::exchange(trace, {}), "(ab)");

  a.action = [&] { batch.reset(); };
  AdvanceTime(10);
  // The batch is destroyed after the lock, so the weak pointer is empty when the unlock is due;
  // the second timer still runs.
  EXPECT_EQ(trace, "(b");
}

}  // namespace
}  // namespace Kiv
