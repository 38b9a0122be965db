#include "controls/Button.h"

#include "app/view/MouseButton.h"
#include "app/view/View.h"
#include "controls/StateTextures.h"

namespace Kiv {

void Button::ShowState(View& view, bool hovered, bool pressed) { kButtonTextures.Show(view, hovered, pressed); }

void Button::OnClick(KivPoint, uint32_t button, uint32_t) {
  if (button == MouseButton::kLeft) GetView()->FireCustomEvent("OnClick");
}

}  // namespace Kiv
