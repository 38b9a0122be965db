#include "controls/ScrollView.h"

#include "app/view/View.h"
#include "controls/ControllerAttributes.h"

namespace Kiv {

void ScrollView::LoadAttributes(const KivData& attributes) {
  if (const std::optional<bool> hide = GetBoolAttribute(attributes, "autoHideHorz")) SetAutoHideHorz(*hide);
  if (const std::optional<bool> hide = GetBoolAttribute(attributes, "autoHideVert")) SetAutoHideVert(*hide);
}

void ScrollView::OnAttach(Application* application) {
  Controller::OnAttach(application);
  // A child that sizes itself to a picture loaded later, or to a new text, changes the extent on its own.
  if (View* const content = GetContent()) {
    Listen<&ScrollView::FollowChild>(content->children_changed_event);
    for (UIObject* child = content->GetFirstChild(); child; child = child->GetNextSibling())
      FollowChild(content, child);
  }
  StartScrolling();
}

void ScrollView::OnContentChildrenChanged(UIObject* content, UIObject* child) {
  if (!child) return UpdateExtent();
  const bool joined = child->GetParent() == content;
  if (joined) FollowChild(content, child);
  UpdateExtentAfterChange(joined ? KivRect{} : child->GetRect(), joined ? child->GetRect() : KivRect{});
}

// A child that has left stays connected until the controller is detached, and is ignored meanwhile.
void ScrollView::FollowChild(UIObject* content, UIObject* child) {
  if (!child || child->GetParent() != content) return;
  Listen<&ScrollView::OnChildMoved>(child->move_event);
  Listen<&ScrollView::OnChildResized>(child->resize_event);
}

// A move comes before the resize of the same change, and finds the old size.
void ScrollView::OnChildMoved(UIObject* child, KivPoint old_position, KivPoint) {
  if (child->GetParent() == GetContent())
    UpdateExtentAfterChange(KivRect::At(old_position, child->GetSize()), child->GetRect());
}

void ScrollView::OnChildResized(UIObject* child, KivSize old_size, KivSize) {
  if (child->GetParent() == GetContent())
    UpdateExtentAfterChange(KivRect::At(child->GetPos(), old_size), child->GetRect());
}

View* ScrollView::GetContent() const { return GetView() ? GetView()->FindChildView("ScrollContent") : nullptr; }

KivRect ScrollView::MeasureExtent(const View& content) {
  KivRect extent;
  for (const UIObject* child = content.GetFirstChild(); child; child = child->GetNextSibling()) {
    extent = KivRect::Union(extent, child->GetRect());
  }
  return extent;
}

}  // namespace Kiv
