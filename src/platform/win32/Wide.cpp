#include "platform/win32/Wide.h"

#include <windows.h>

namespace Kiv::Platform {

std::wstring utf8_to_wide(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::wstring wide(text.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  return wide;
}

std::string wide_to_utf8(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  std::string utf8(3 * text.size(), '\0');
  utf8.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                  static_cast<int>(utf8.size()), nullptr, nullptr));
  return utf8;
}

}  // namespace Kiv::Platform
