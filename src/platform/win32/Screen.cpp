#include "platform/Screen.h"

#include <windows.h>

namespace Kiv::Platform {

ScreenSize GetScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

ScreenArea GetWorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return {};
  return {area.left, area.top, area.right, area.bottom};
}

}  // namespace Kiv::Platform
