#include "platform/Screen.h"

namespace Kiv::Platform {

ScreenSize GetScreenSize() { return {}; }
ScreenArea GetWorkArea() { return {}; }

}  // namespace Kiv::Platform
