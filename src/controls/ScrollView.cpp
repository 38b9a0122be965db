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
  StartScrolling();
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
