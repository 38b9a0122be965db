#include "platform/Browser.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

bool OpenUrl(std::string_view url) {
  // In UTF-16, so that a URL with text beyond the ANSI code page arrives as it was written.
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", utf8_to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace Kiv::Platform
