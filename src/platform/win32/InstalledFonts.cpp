#include "platform/InstalledFonts.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {
namespace {

int CALLBACK StopAtFirstMatch(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

bool IsFontFamilyInstalled(std::string_view family) {
  LOGFONTW wanted{.lfCharSet = DEFAULT_CHARSET};
  utf8_to_wide(family).copy(wanted.lfFaceName, LF_FACESIZE - 1);

  bool found = false;
  const HDC screen = GetWindowDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, StopAtFirstMatch, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace Kiv::Platform
