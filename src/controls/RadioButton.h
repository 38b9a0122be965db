#pragma once

#include "controls/CheckableButton.h"

namespace Kiv {

/// A left click checks it. The radio buttons among the children of one view are a group: one that is checked, or joins
/// checked, unchecks the others before it reports its own change. A controller that attaches to a checked view changes
/// nothing, and the group is in order again at its next change.
class RadioButton final : public CheckableButton {
 public:
  static constexpr const char* kTypeName = "RadioButton";

  RadioButton() : CheckableButton(kTypeName) {}

 private:
  void OnAttach(Application* application) override;
  void OnClick(KivPoint point, uint32_t button, uint32_t keys) override;

  void UncheckSiblings();
};

}  // namespace Kiv
