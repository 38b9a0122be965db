/*
 * Applies interpolated values to a bound target, once for each frame. An animation that only moves
 * a view switches its layering on with the frames and off at the end.
 */
#include "app/animation/UIObjectAnimation.h"

#include "app/view/View.h"

namespace Kiv {

bool UIObjectAnimation::Bind(UIObject* target) {
  if (target_ == target) return false;
  target_ = target;
  return true;
}

void UIObjectAnimation::OnFrame() {
  // Holds the target while its setters run.
  const RefPtr<UIObject> target(target_.get());
  if (!target) return;
  if (OnlyMoves() && target->AsView()) target->AsView()->SetLayered(true);
  Apply(*target);
}

void UIObjectAnimation::OnEnd() {
  if (OnlyMoves() && target_ && target_->AsView()) target_->AsView()->SetLayered(false);
}

// The curve stays between its ends, so the cast loses nothing while both fit in 8 bits: 255 to 0
// in 5 even frames gives 204, 153, 102, 51, 0.
void AlphaAnimation::Apply(UIObject& target) { target.SetAlpha(static_cast<uint8_t>(Interpolate(start_, end_))); }

void PosAnimation::Apply(UIObject& target) {
  target.SetPos({Interpolate(start_.x, end_.x), Interpolate(start_.y, end_.y)});
}

void SizeAnimation::Apply(UIObject& target) {
  target.SetSize({Interpolate(start_.width, end_.width), Interpolate(start_.height, end_.height)});
}

void RectAnimation::Apply(UIObject& target) {
  // Edges move independently; where opposite edges travel the same distance, they round alike and
  // the size holds.
  target.SetRect({Interpolate(start_.left, end_.left), Interpolate(start_.top, end_.top),
                  Interpolate(start_.right, end_.right), Interpolate(start_.bottom, end_.bottom)},
                 true);
}

}  // namespace Kiv
