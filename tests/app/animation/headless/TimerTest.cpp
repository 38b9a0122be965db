/*
 * Drives a Timer with a clock advanced by hand and counts its ticks. The fixture's listener
 * increments ticks_, and TicksIn returns and resets it, so each call reports only the ticks of its
 * own span.
 */
#include "app/animation/Timer.h"

#include "app/view/Scene.h"
#include "platform/headless/Driver.h"

namespace Kiv::Testing {
namespace {

using Platform::Headless::AdvanceTime;

class TimerTest : public SceneTest {
 protected:
  TimerTest() {
    timer_->SetApplication(app_.get());
    On(timer_->tick_event, [this] { ++ticks_; });
  }

  int TicksIn(uint64_t milliseconds) {
    AdvanceTime(milliseconds);
    return std::exchange(ticks_, 0);
  }

  RefPtr<Timer> timer_ = MakeRef<Timer>();
  int ticks_ = 0;
};

TEST_F(TimerTest, TicksEveryIntervalAndWaitsAnewOnlyForAnotherInterval) {
  timer_->Start();
  timer_->Start();
  EXPECT_EQ(TicksIn(2600), 2);
  // The interval is unchanged, so the running wait goes on: the tick due at 3000 ms falls within
  // the 600 ms after 2600.
  timer_->SetInterval(1000);
  EXPECT_EQ(TicksIn(600), 1);
  // The new wait starts now, at 3200 ms, so the tick comes at 3700 and not at 3500.
  timer_->SetInterval(500);
  EXPECT_EQ(TicksIn(480), 0);
  EXPECT_EQ(TicksIn(40), 1);
  timer_->Stop();
  EXPECT_EQ(TicksIn(5000), 0);
}

TEST_F(TimerTest, OneTickIsOneRepaintAndIsNotEnteredAgain) {
  surface_.Paint();
  surface_.TakeInvalidations();
  On(timer_->tick_event, [&] {
    root_->Invalidate({0, 0, 1, 1});
    // Long enough for more ticks if the listener could be entered again.
    AdvanceTime(3000);
    root_->Invalidate({5, 5, 6, 6});
    timer_->Stop();
  });
  timer_->Start();
  EXPECT_EQ(TicksIn(1010), 1);
  EXPECT_THAT(surface_.TakeInvalidations(), ElementsAre(KivRect{0, 0, 6, 6}));
}

TEST_F(TimerTest, AListenerMayDestroyTheTimer) {
  On(timer_->tick_event, [&] { timer_ = nullptr; });
  timer_->Start();
  EXPECT_EQ(TicksIn(5000), 1);
}

TEST_F(TimerTest, EndsWithItsApplicationButNeedsNone) {
  On(timer_->tick_event, [&] { app_ = nullptr; });
  timer_->Start();
  EXPECT_EQ(TicksIn(5000), 1);
  EXPECT_FALSE(Platform::Headless::IsTicking());

  timer_->SetApplication(nullptr);
  timer_->Start();
  EXPECT_EQ(TicksIn(2010), 2);
}

}  // namespace
}  // namespace Kiv::Testing
