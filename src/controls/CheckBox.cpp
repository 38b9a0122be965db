/*
 * Flips the checked state on a left click and ignores other buttons.
 */
#include "controls/CheckBox.h"

#include "app/view/MouseButton.h"

namespace Kiv {

void CheckBox::OnClick(KivPoint, uint32_t button, uint32_t) {
  if (button == MouseButton::kLeft) SetChecked(!GetChecked());
}

}  // namespace Kiv
