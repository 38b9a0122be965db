#pragma once

#include "controls/ButtonBase.h"

namespace Kiv {

/// A push button. It shows one of the view's kButtonTextures, and a left click raises the custom event "OnClick".
class Button final : public ButtonBase {
 public:
  static constexpr const char* kTypeName = "Button";

  Button() : ButtonBase(kTypeName) {}

 private:
  void ShowState(View& view, bool hovered, bool pressed) override;
  void OnClick(KivPoint point, uint32_t button, uint32_t keys) override;
};

}  // namespace Kiv
