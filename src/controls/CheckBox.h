#pragma once

#include "controls/CheckableButton.h"

namespace Kiv {

/// A left click turns it on and off.
class CheckBox final : public CheckableButton {
 public:
  static constexpr const char* kTypeName = "CheckBox";

  CheckBox() : CheckableButton(kTypeName) {}

 private:
  void OnClick(KivPoint point, uint32_t button, uint32_t keys) override;
};

}  // namespace Kiv
