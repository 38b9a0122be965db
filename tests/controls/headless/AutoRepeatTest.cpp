/*
 * Holds the mouse button down on a scroll bar while the message loop runs, since the repeats come
 * only from there. The position or the noted events then tell how many steps were made.
 */
#include "controls/ScrollBarTest.h"
#include "support/MessageLoop.h"

namespace Kiv::Testing {
namespace {

using namespace std::chrono_literals;

class AutoRepeatTest : public ScrollBarTest {};

INSTANTIATE_TEST_SUITE_P(Axes, AutoRepeatTest, testing::ValuesIn(kAxes));

TEST_P(AutoRepeatTest, AButtonRepeatsWhileTheMouseIsOnIt) {
  MoveAndPress(127);
  RunFor(120ms);
  surface_->Move(At(127, 100));
  RunFor(500ms);
  // The press itself makes the first step and the loop two more. Off the button the repeat pauses
  // without an OnEndScroll, which comes with the release.
  EXPECT_THAT(Take(), ElementsAre("OnInc 10", "OnInc 20", "OnInc 30"));

  surface_->Move(At(127));
  RunFor(70ms);
  surface_->Release(At(127));
  RunFor(500ms);
  EXPECT_THAT(Take(), ElementsAre("OnInc 40", "OnEndScroll 40"));
}

TEST_P(AutoRepeatTest, TheTrackRepeatsUntilTheThumbReachesTheMouse) {
  MoveAndPress(70);
  RunFor(1s);
  // At 30 the thumb covers 40 to 72 and so has reached the mouse at 70.
  EXPECT_EQ(bar_->GetPosition(), 30);
  surface_->Move(At(90));
  RunFor(1s);
  EXPECT_EQ(bar_->GetPosition(), 50);
}

TEST_P(AutoRepeatTest, EndsWhenTheReleaseCannotArrive) {
  const RefPtr view = &Find("bar");
  // Taking the controller away comes last, as nothing in the loop puts it back.
  const std::function<void()> interruptions[] = {
      [&] { view->SetEnable(false); },
      [&] { root_->DeleteChild(view.get()); },
      [&] { view->SetController(&*app_, nullptr); },
  };
  for (const auto& interrupt : interruptions) {
    root_->AddChild(view.get());
    // Also enables the bar again after the first interruption.
    bar_->SetPosition(0);
    MoveAndPress(127);
    interrupt();
    RunFor(500ms);
    EXPECT_EQ(bar_->GetPosition(), 10) << &interrupt - interruptions;
    surface_->Release(At(127));
  }
  surface_->Click(At(127));
  EXPECT_EQ(bar_->GetPosition(), 10);
}

}  // namespace
}  // namespace Kiv::Testing
