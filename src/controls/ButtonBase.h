#pragma once

#include "app/view/Controller.h"

namespace Kiv {

/// A control whose look follows the mouse: whether it is over the view, and whether its left button is down there.
class ButtonBase : public Controller {
 protected:
  using Controller::Controller;

  /// Shows the look for the present state. Does nothing without a view.
  void UpdateState();

  void OnAttach(Application* application) override;

 private:
  virtual void ShowState(View& view, bool hovered, bool pressed) = 0;

  void OnMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  void OnMouseUp(KivPoint point, uint32_t button, uint32_t keys) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace Kiv
