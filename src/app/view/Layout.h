#pragma once

#include "foundation/Geometry.h"
#include "foundation/KivData.h"
#include "foundation/Object.h"

namespace Kiv {

class UIObject;
class View;

/// Places the children of a view. Placing a child raises its events, so a layout walks with View::ForEachChild. The
/// caller holds the layout, the view and the child.
class Layout : public Object {
 public:
  /// Takes the attributes of the description's element, as a table of strings.
  virtual void LoadAttributes(const KivData& /*attributes*/) {}

  /// Places all children.
  virtual void DoLayout(View& view) = 0;
  /// Places a child that has joined, changed its margin or natural size, or been shown or hidden.
  virtual void PlaceChild(const KivRect& area, UIObject& child) = 0;
  /// Called for a child that was moved or resized from outside, or given other anchors.
  virtual void UpdateChildMargins(const KivRect& area, UIObject& child) = 0;
  /// Called when a child has left. A layout in which children take room from each other closes the gap here.
  virtual void ChildRemoved(View& /*view*/) {}

 protected:
  using Object::Object;

  /// Change a child without calling the layout again.
  static void SetChildMargin(UIObject& child, const KivRect& margin);
  static void SetChildRect(UIObject& child, const KivRect& rect);
};

}  // namespace Kiv
