/*
 * Drives a tooltip view through hiding, placing and fading in. PrepareView comes first, and
 * SetCursorPos before Show, which places the view from the stored point.
 */
#include "app/view/ToolTips.h"

#include "app/view/View.h"

namespace Kiv {
namespace {

constexpr uint32_t kFadeFrames = 12;
constexpr int32_t kGapBelowCursor = 16;
constexpr int32_t kGapAboveCursor = 2;

}  // namespace

void ToolTips::PrepareView(View& view) {
  view.SetVisible(false);
  view.SetFloating(true);
}

void ToolTips::Show(View& view) {
  StopFade();
  fade_ = MakeRef<AlphaAnimation>();
  fade_->SetApplication(view.GetApplication());
  fade_->SetFrames(kFadeFrames);
  fade_->Bind(&view);
  Place(view);
  view.SetVisible(true);
  // A listener of the view may have had it hidden again.
  if (fade_) fade_->Start();
}

void ToolTips::Hide(View& view) {
  StopFade();
  view.SetVisible(false);
}

// The view is moved below the cursor first, because only then does its root rectangle show whether
// it overflows. With the parent at the root's origin, a cursor at y 590, a height of 20 and a root
// 600 high, it would end at 626, so y becomes 568.
void ToolTips::Place(View& view) const {
  KivPoint position = cursor_ + KivPoint{0, kGapBelowCursor};
  view.SetPos(position);
  const KivRect rect = view.GetRootRect();
  const KivSize room = view.GetRoot()->GetSize();
  if (rect.right > room.width) position.x -= rect.right - room.width;
  if (rect.bottom > room.height) position.y = cursor_.y - rect.Height() - kGapAboveCursor;
  view.SetPos(position);
}

void ToolTips::StopFade() {
  // The member is emptied before Stop runs, so code called from there finds no fade.
  if (const RefPtr fade = std::move(fade_)) fade->Stop();
}

}  // namespace Kiv
