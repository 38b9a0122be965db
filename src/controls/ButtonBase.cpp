#include "controls/ButtonBase.h"

#include "app/view/MouseButton.h"
#include "app/view/View.h"

namespace Kiv {

void ButtonBase::UpdateState() {
  if (View* const view = GetView()) {
    const UpdateLockHolder lock(*view);
    ShowState(*view, hovered_, pressed_);
  }
}

void ButtonBase::OnAttach(Application* application) {
  Controller::OnAttach(application);
  hovered_ = pressed_ = false;
  UpdateState();
}

void ButtonBase::OnMouseDown(KivPoint, uint32_t button, uint32_t) {
  if (button != MouseButton::kLeft) return;
  pressed_ = true;
  UpdateState();
}

// A view that is being disabled gets a release without a button, and will not hear the real one.
void ButtonBase::OnMouseUp(KivPoint, uint32_t button, uint32_t) {
  if (button != MouseButton::kLeft && button != 0) return;
  pressed_ = false;
  UpdateState();
}

void ButtonBase::OnMouseEnter() {
  hovered_ = true;
  UpdateState();
}

void ButtonBase::OnMouseLeave() {
  hovered_ = false;
  UpdateState();
}

}  // namespace Kiv
