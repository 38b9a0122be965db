#include "platform/Clipboard.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

std::string GetClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  std::string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // Another program wrote it, so it is only read as far as its block goes.
      text = wide_to_utf8(std::wstring_view(wide, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool HasClipboardText() { return IsClipboardFormatAvailable(CF_TEXT); }

}  // namespace Kiv::Platform
