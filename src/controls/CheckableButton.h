#pragma once

#include "controls/ButtonBase.h"

namespace Kiv {

/// A button that is checked while its view is selected. It shows one of the view's kCheckedTextures and
/// kUncheckedTextures, and raises the custom event "OnCheckedChanged" with the new state.
class CheckableButton : public ButtonBase {
 public:
  /// Reads "checked".
  void LoadAttributes(const KivData& attributes) override;

  bool GetChecked() const;
  void SetChecked(bool checked);

 protected:
  using ButtonBase::ButtonBase;

  void OnAttach(Application* application) override;

 private:
  void ShowState(View& view, bool hovered, bool pressed) override;
  void OnSelectedChanged();
};

}  // namespace Kiv
