#include "platform/CommandLine.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

std::optional<std::vector<std::string>> GetCommandLineArguments() {
  int count = 0;
  wchar_t** const split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!split) return std::nullopt;
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(wide_to_utf8(split[i]));
  LocalFree(split);
  return arguments;
}

}  // namespace Kiv::Platform
