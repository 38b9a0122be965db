/*
 * Keeps the checked state in the view's selected flag and not in a field, so whatever selects the
 * view also checks the button. SetChecked changes that flag and nothing else. The view's
 * selected_changed_event then leads to OnSelectedChanged, which updates the look before it raises
 * the custom event.
 */
#include "controls/CheckableButton.h"

#include "app/view/View.h"
#include "controls/ControllerAttributes.h"
#include "controls/StateTextures.h"

namespace Kiv {

void CheckableButton::LoadAttributes(const KivData& attributes) {
  if (const std::optional<bool> checked = GetBoolAttribute(attributes, "checked")) SetChecked(*checked);
}

// Without a view this answers false, and SetChecked does nothing.
bool CheckableButton::GetChecked() const { return GetView() && GetView()->GetSelected(); }

void CheckableButton::SetChecked(bool checked) {
  if (View* const view = GetView()) view->SetSelected(checked);
}

void CheckableButton::OnAttach(Application* application) {
  Listen<&CheckableButton::OnSelectedChanged>(GetView()->selected_changed_event);
  ButtonBase::OnAttach(application);
}

void CheckableButton::ShowState(View& view, bool hovered, bool pressed) {
  const bool checked = view.GetSelected();
  (checked ? kUncheckedTextures : kCheckedTextures).Hide(view);
  (checked ? kCheckedTextures : kUncheckedTextures).Show(view, hovered, pressed);
}

void CheckableButton::OnSelectedChanged() {
  UpdateState();
  if (View* const view = GetView()) view->FireCustomEvent("OnCheckedChanged", view->GetSelected());
}

}  // namespace Kiv
