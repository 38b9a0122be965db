/*
 * Advances an animation tick by tick through its delay, frames and repeats, and reports progress
 * to native and script listeners. Start and Stop only enter and leave the application's list; Tick
 * does the counting, and subclasses apply the values that Interpolate computes.
 */
#include "app/animation/Animation.h"

#include <algorithm>

#include "app/Application.h"
#include "app/view/ScriptBridge.h"

namespace Kiv {
namespace {

constexpr ScriptEvent<Animation> kAnimationScriptBridge[] = {{"OnAnimation", Bridge<&Animation::progress_event>}};

// Divides in 64 bits, where the lowest integer can be divided by -1.
int32_t Divide(int32_t dividend, int32_t divisor) {
  // A tween of one frame has a zero divisor for its lag; the 0 then leaves the straight line,
  // which is already at the end.
  return divisor == 0 ? 0 : static_cast<int32_t>(int64_t{dividend} / divisor);
}

}  // namespace

void Animation::AddEventListener(std::string_view event_name, const LuaRef& function) {
  AddScriptListener(kAnimationScriptBridge, *this, script_listeners_, event_name, function);
}

void Animation::RemoveEventListener(std::string_view event_name) { script_listeners_.Remove(event_name); }

void Animation::SetApplication(Application* application) { application_ = application; }

void Animation::Start() {
  if (!application_) return;
  // Joins the list before raising, so a listener that calls Stop at once has something to take
  // out.
  application_->AddAnimation(this);
  progress_event.Raise(this, State::kStarted, 0);
}

void Animation::Stop() {
  if (application_) application_->RemoveAnimation(this);
}

bool Animation::Tick() {
  // A delay of 2 uses up two ticks, and the third applies the first frame.
  if (delay_ > 0) {
    --delay_;
    return false;
  }
  if (!IsFinished()) {
    OnFrame();
    progress_event.Raise(this, State::kFrame, frame_);
    ++frame_;
  }
  if (!IsFinished()) return true;

  // With 3 repeats the count goes 1, 2 and restarts, then reaches 3 and ends. Without frames there
  // is nothing to repeat, so even an endless animation ends.
  if (frames_ > 0 && (repeats_ == kForever || ++repeats_done_ < repeats_)) {
    frame_ = 0;
  } else {
    OnEnd();
    progress_event.Raise(this, State::kEnded, frame_ - 1);
  }
  return true;
}

void TweenAnimation::SetAcceleration(int32_t percent) {
  acceleration_ = static_cast<int8_t>(std::clamp(percent, -100, 100));
}

// A straight line, less a parabola that is zero at both ends.
int32_t TweenAnimation::Interpolate(int32_t start, int32_t end) const {
  const auto steps = static_cast<int32_t>(GetFrames());
  const auto step = static_cast<int32_t>(GetFrame() + 1);
  const int32_t distance = end - start;
  // From 0 to 100 in 5 frames, the first step has a lag of 400 / 20 = 20. Acceleration 100 then
  // gives 0, none gives 20, and -100 gives 40.
  const int32_t lag = Divide((steps - step) * step * distance, (steps - 1) * steps);
  return start + Divide(step * distance, steps) - lag * acceleration_ / 100;
}

}  // namespace Kiv
