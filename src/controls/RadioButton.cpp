#include "controls/RadioButton.h"

#include "app/view/MouseButton.h"
#include "app/view/View.h"

namespace Kiv {

void RadioButton::OnAttach(Application* application) {
  // Connected before the base's listener, so the group is in order by the time the change is reported.
  Listen<&RadioButton::UncheckSiblings>(GetView()->selected_changed_event);
  Listen<&RadioButton::UncheckSiblings>(GetView()->parent_changed_event);
  CheckableButton::OnAttach(application);
}

void RadioButton::OnClick(KivPoint, uint32_t button, uint32_t) {
  if (button == MouseButton::kLeft) SetChecked(true);
}

void RadioButton::UncheckSiblings() {
  View* const parent = GetChecked() ? GetView()->GetParent() : nullptr;
  if (!parent) return;
  parent->ForEachChild([&](UIObject& sibling) {
    const View* const view = sibling.AsView();
    RadioButton* const other = view ? ObjectCast<RadioButton>(view->GetController()) : nullptr;
    // A listener may have checked another button meanwhile, and then that one stays.
    if (other && other != this && GetChecked()) other->SetChecked(false);
  });
}

}  // namespace Kiv
