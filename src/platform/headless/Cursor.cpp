#include "platform/Cursor.h"

namespace Kiv::Platform {

void SetCursorShape(CursorShape) {}

}  // namespace Kiv::Platform
