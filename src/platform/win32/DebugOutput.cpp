#include "platform/DebugOutput.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

void WriteDebugOutput(std::string_view text) { OutputDebugStringW(utf8_to_wide(text).c_str()); }

}  // namespace Kiv::Platform
