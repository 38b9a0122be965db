#pragma once

namespace Kiv::Platform {

enum class CursorShape { kNone, kArrow, kHand };

/// Sets the mouse cursor's shape; kNone hides it.
void SetCursorShape(CursorShape shape);

}  // namespace Kiv::Platform
