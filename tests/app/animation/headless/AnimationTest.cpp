/*
 * Plays animations on a view against a clock that the tests advance by hand, and compares what
 * they raise and set with exact expectations. Make ties an animation to the application and the
 * view, and its listener appends events to progress_. Run then advances the clock by 10 ms a tick,
 * puts a bar after each and hands the text over. So "start0 0 |" means that a start and frame 0
 * were raised before the first tick was over.
 */
#include "app/animation/AnimationScheduler.h"
#include "app/animation/UIObjectAnimation.h"
#include "app/view/Scene.h"
#include "platform/headless/Driver.h"

namespace Kiv::Testing {
namespace {

using Platform::Headless::AdvanceTime;
using Platform::Headless::IsTicking;

class AnimationTest : public SceneTest {
 protected:
  // Also lets the timers of a test that ended with animations running leave the queue.
  ~AnimationTest() override {
    // The application goes first, so that it is gone when the clock runs on. Members are destroyed
    // after this body, so listeners can still write to progress_.
    app_ = nullptr;
    AdvanceTime(1000);
  }

  template <class Kind = AlphaAnimation>
  RefPtr<Kind> Make(uint32_t frames) {
    auto animation = MakeRef<Kind>();
    animation->SetApplication(app_.get());
    animation->SetFrames(frames);
    animation->Bind(&view_);
    On(animation->progress_event, [this](Animation*, Animation::State state, uint32_t frame) {
      // The state's numeric value picks the word, so the array must follow the order of the enum,
      // where 0 is a plain frame.
      progress_ += std::array{"", "start", "end"}[static_cast<size_t>(state)] + std::to_string(frame) + ' ';
    });
    return animation;
  }

  // What was raised until now and in the next ticks, with a bar after each tick.
  std::string Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      AdvanceTime(10);
      progress_ += '|';
    }
    return std::exchange(progress_, {});
  }

  View& view_ = AddView(*root_, {0, 0, 10, 10});
  std::string progress_;
};

TEST_F(AnimationTest, CountsDelayFramesAndRepeatsAndThenGoesIdle) {
  // A delay of 2 shows as two bare bars before frame 0, and the end comes once, after the last
  // repeat. Repeats of 0 still play once. Without frames, the end reports frame 0 - 1, which wraps
  // to 4294967295.
  const struct {
    uint32_t delay, frames, repeats;
    const char* expected;
  } kCases[] = {
      {0, 2, 1, "start0 0 |1 end1 ||||||"},
      {2, 2, 2, "start0 ||0 |1 |0 |1 end1 ||"},
      {0, 1, 0, "start0 0 end0 |||||||"},
      {1, 0, 3, "start0 |end4294967295 ||||||"},
      {0, 3, Animation::kForever, "start0 0 |1 |2 |0 |1 |2 |0 |"},
  };
  for (const auto& [delay, frames, repeats, expected] : kCases) {
    const RefPtr animation = Make(frames);
    animation->SetDelay(delay);
    animation->SetRepeats(repeats);
    animation->Start();
    EXPECT_EQ(Run(7), expected);
    animation->Stop();
    EXPECT_EQ(Run(1), "|");
    EXPECT_FALSE(IsTicking());
  }
}

TEST_F(AnimationTest, StartingAgainDoublesTheSpeedOrEndsAgain) {
  const RefPtr animation = Make(4);
  animation->Start();
  animation->Stop();
  EXPECT_EQ(Run(1), "start0 |");
  animation->Start();
  // The second start makes the animation advance twice a tick, so 4 frames take 2 ticks.
  animation->Start();
  EXPECT_EQ(Run(3), "start0 start0 0 1 |2 3 end3 ||");
  // All frames have been played, so this start ends at frame 3 again without playing any.
  animation->Start();
  EXPECT_EQ(Run(2), "start0 end3 ||");
}

TEST_F(AnimationTest, InterpolatesAlongALineOrAParabola) {
  // The offset is cut towards zero, not the position: a third of the way from 10 to -10 is 10 - 6
  // = 4. With 250, the steps over 4 frames are 0, 17, 33 and 50, growing as 0:1:2:3, and -300
  // mirrors them.
  const struct {
    int32_t start, end, acceleration;
    std::vector<int32_t> expected;
  } kCases[] = {
      {0, 255, 0, {21, 42, 63, 85, 106, 127, 148, 170, 191, 212, 233, 255}},
      {0, 100, 250, {0, 17, 50, 100}},
      {0, 100, -300, {50, 83, 100, 100}},
      {10, -10, 0, {4, -3, -10}},
      {0, 100, 50, {100}},
  };
  for (const auto& [start, end, acceleration, expected] : kCases) {
    const RefPtr animation = Make<PosAnimation>(expected.size());
    animation->SetStart({start, 0});
    animation->SetEnd({end, 0});
    animation->SetAcceleration(acceleration);
    animation->Start();
    for (const int32_t x : expected) {
      Run(1);
      EXPECT_EQ(view_.GetPos().x, x);
    }
  }
}

TEST_F(AnimationTest, ExtremeNumbersAreHarmless) {
  for (const uint32_t frames : {0xFFFFFFFFu, 0x80000000u, 0x10000u}) {
    const RefPtr animation = Make<RectAnimation>(frames);
    // The width exceeds what an int32_t holds, and the bottom lies above the top.
    animation->SetEnd({INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
    animation->SetAcceleration(-100);
    animation->Start();
    EXPECT_EQ(Run(2), "start0 0 |1 |");
    surface_.Paint();
    animation->Stop();
  }
}

TEST_F(AnimationTest, EachKindSetsItsPropertyAndOnlyMovesAreLayered) {
  const auto layered_on_the_way = [&](auto animation, auto start, auto end) {
    animation->SetStart(start);
    animation->SetEnd(end);
    animation->Start();
    Run(1);
    // Read between the two ticks, since the animation has ended after the second.
    const bool layered = view_.GetLayered();
    Run(1);
    EXPECT_FALSE(view_.GetLayered());
    return layered;
  };
  EXPECT_FALSE(layered_on_the_way(Make<AlphaAnimation>(2), uint8_t{200}, uint8_t{50}));
  EXPECT_EQ(view_.GetAlpha(), 50);
  EXPECT_TRUE(layered_on_the_way(Make<PosAnimation>(2), KivPoint{}, KivPoint{4, 6}));
  EXPECT_FALSE(layered_on_the_way(Make<SizeAnimation>(2), KivSize{}, KivSize{20, 30}));
  // The position is left over from the PosAnimation, hence 4 + 20 and 6 + 30.
  EXPECT_EQ(view_.GetRect(), (KivRect{4, 6, 24, 36}));
  // Both rectangles are 5 by 5, so this is a pure move; the next one shrinks to 2 by 2.
  EXPECT_TRUE(layered_on_the_way(Make<RectAnimation>(2), KivRect{0, 0, 5, 5}, KivRect{2, 2, 7, 7}));
  EXPECT_FALSE(layered_on_the_way(Make<RectAnimation>(2), KivRect{0, 0, 5, 5}, KivRect{1, 2, 3, 4}));
  EXPECT_EQ(view_.GetRect(), (KivRect{1, 2, 3, 4}));
}

TEST_F(AnimationTest, AListenerMayDropTheTargetAndTheApplication) {
  RefPtr first = Make<PosAnimation>(5);
  const WeakPtr<View> target = &view_;
  first->SetEnd({50, 50});
  On(view_.move_event, [&, animation = first.get()] {
    animation->Bind(nullptr);
    root_->ClearChildren();
    app_ = nullptr;
  });
  first->Start();
  const WeakPtr<Animation> weak = first;
  // The test now holds no strong reference, yet the running animation still plays frame 0.
  first = nullptr;

  EXPECT_EQ(Run(3), "start0 0 |||");
  EXPECT_FALSE(weak || target);
}

TEST_F(AnimationTest, WithoutItsApplicationAnAnimationIsInert) {
  const RefPtr animation = Make(5);
  app_ = nullptr;
  animation->Start();
  animation->Stop();
  EXPECT_EQ(Run(2), "||");
}

TEST_F(AnimationTest, ClearingTheSchedulerEndsTheTickInProgress) {
  AnimationScheduler scheduler;
  const RefPtr first = Make(5);
  // The second animation would add its own "0 " to this tick if the pass went on. Add bypasses
  // Start, so no start is raised.
  On(first->progress_event, [&] { scheduler.Clear(); });
  scheduler.Add(first.get());
  scheduler.Add(Make(5).get());
  EXPECT_EQ(Run(2), "0 ||");
}

}  // namespace
}  // namespace Kiv::Testing
