/*
 * Calls the child's setters with their last argument false, which keeps them from calling the
 * parent's layout in turn.
 */
#include "app/view/Layout.h"

#include "app/view/UIObject.h"

namespace Kiv {

void Layout::SetChildMargin(UIObject& child, const KivRect& margin) { child.SetMargin(margin, false); }

void Layout::SetChildRect(UIObject& child, const KivRect& rect) { child.SetRect(rect, false); }

}  // namespace Kiv
