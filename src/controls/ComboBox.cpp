/*
 * Runs a drop-down box whose open state is the view's selected flag. A press or a choice changes
 * that flag, and selected_changed_event then leads to OnOpenChanged, which shows or hides the list
 * and updates the look. The list's selection event and its reselected_event both end in Choose, so
 * picking the current item again also closes the box.
 */
#include "controls/ComboBox.h"

#include "app/view/MouseButton.h"
#include "app/view/View.h"
#include "controls/ListView.h"
#include "controls/StateTextures.h"

namespace Kiv {
namespace {

ListView* GetList(const View* drop_down) {
  return drop_down ? ObjectCast<ListView>(drop_down->GetController()) : nullptr;
}

}  // namespace

void ComboBox::OnAttach(Application* application) {
  hovered_ = false;
  Listen<&ComboBox::OnOpenChanged>(GetView()->selected_changed_event);
  Controller::OnAttach(application);
  if (const RefPtr drop_down = FindDropDown()) {
    Listen<&ComboBox::OnListEvent>(drop_down->custom_event);
    if (ListView* const list = GetList(drop_down.get())) Listen<&ComboBox::Choose>(list->reselected_event);
    drop_down->SetFloating(true);
  }
  // A view that was left open is closed, so that the first press opens it. Unselecting it hides the list.
  const RefPtr view = GetView();
  if (view && view->GetSelected()) {
    view->SetSelected(false);
  } else if (view) {
    // The view is already unselected, so no change event would come. This call hides the list and
    // shows the look instead.
    OnOpenChanged();
  }
}

void ComboBox::OnMouseDown(KivPoint, uint32_t button, uint32_t) {
  if (button == MouseButton::kLeft) GetView()->SetSelected(!GetView()->GetSelected());
}

void ComboBox::OnMouseEnter() {
  hovered_ = true;
  UpdateState();
}

void ComboBox::OnMouseLeave() {
  hovered_ = false;
  UpdateState();
}

void ComboBox::OnOpenChanged() {
  if (View* const drop_down = FindDropDown()) drop_down->SetVisible(GetView()->GetSelected());
  UpdateState();
}

void ComboBox::OnListEvent(UIObject*, std::string_view name, const KivData& in, KivData&) {
  if (name == ListView::kSelectedChanged) Choose(in.GetMember(ListView::kNewSelectIndex).GetInt(-1));
}

void ComboBox::Choose(int32_t index) {
  View& view = *GetView();
  // Taken before closing, whose listeners may change the list.
  const ListView* const list = GetList(FindDropDown());
  // The reference keeps the item alive whatever the listeners do to the list. Without an item the
  // box still closes, and "SelectItem" keeps its value.
  const RefPtr item = list ? list->GetItem(index) : nullptr;

  view.SetSelected(false);
  if (const RefPtr display = view.GetChild("SelectItem"); display && item) display->SetValue(item->GetValue());
}

void ComboBox::UpdateState() {
  if (View* const view = GetView()) kButtonTextures.Show(*view, hovered_, view->GetSelected());
}

View* ComboBox::FindDropDown() const { return GetView() ? GetView()->FindChildView("DropDownList") : nullptr; }

}  // namespace Kiv
