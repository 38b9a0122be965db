#include "app/view/View.h"

// Nothing lists the floating views. They are found in the tree itself, so they are always current and in tree order.
namespace Kiv {

// Calls `visit(view, rect)` for each descendant that floats and is visible up to here, with its rectangle in the
// coordinates in which this view lies at `origin`.
template <class Visit>
void View::ForEachShownFloating(KivPoint origin, Visit&& visit) const {
  int32_t remaining = floating_below_;
  for (UIObject* child = GetFirstChild(); remaining > 0; child = child->GetNextSibling()) {
    const int32_t count = CountFloating(*child);
    remaining -= count;
    if (count == 0 || !child->GetVisible()) continue;
    View& view = *child->AsView();
    const KivRect rect = view.GetRect() + (origin - relative_pos_);
    if (view.floating_) visit(view, rect);
    view.ForEachShownFloating(rect.Origin(), visit);
  }
}

void View::SetFloating(bool floating) {
  if (floating == floating_) return;
  const RefPtr self(this);
  floating_ = floating;
  if (View* parent = GetParent()) {
    parent->AddFloatingBelow(floating ? 1 : -1);
    parent->InvalidateContent(GetRect());
    InvalidateOnRoot(GetRootRect());
  }
}

int32_t View::CountFloating(const UIObject& object) {
  const View* view = object.AsView();
  return view ? view->floating_below_ + (view->floating_ ? 1 : 0) : 0;
}

void View::AddFloatingBelow(int32_t count) {
  for (View* view = this; view && count != 0; view = view->GetParent()) view->floating_below_ += count;
}

KivRect View::GetFloatingDescendantsRect() const {
  KivRect united;
  if (floating_below_ > 0) {
    ForEachShownFloating(GetRootRect().Origin(),
                         [&](View&, const KivRect& rect) { united = KivRect::Union(united, rect); });
  }
  return united;
}

KivRect View::GetFloatingRect(const UIObject& object) {
  const View* view = object.AsView();
  if (!view) return {};
  return KivRect::Union(view->floating_ ? view->GetRootRect() : KivRect{}, view->GetFloatingDescendantsRect());
}

View* View::FloatingViewAtPoint(KivPoint point) const {
  View* topmost = nullptr;
  if (!GetParent() && GetVisible()) {
    ForEachShownFloating({}, [&](View& view, const KivRect& rect) {
      if (rect.Contains(point)) topmost = &view;
    });
  }
  return topmost;
}

void View::DrawFloating(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) const {
  ForEachShownFloating({}, [&](View& view, const KivRect& rect) {
    const KivRect shown = KivRect::Intersect(rect, clip);
    if (!shown.IsEmpty()) view.DrawAt(canvas, origin + rect.Origin(), shown - rect.Origin(), alpha);
  });
}

}  // namespace Kiv
