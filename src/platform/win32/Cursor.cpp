#include "platform/Cursor.h"

#include <windows.h>

namespace Kiv::Platform {

void SetCursorShape(CursorShape shape) {
  switch (shape) {
    case CursorShape::kArrow:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      break;
    case CursorShape::kHand:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      break;
    case CursorShape::kNone:
      SetCursor(nullptr);
      break;
  }
}

}  // namespace Kiv::Platform
