#include "platform/SharedLibrary.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {

std::optional<SharedLibrary> SharedLibrary::Load(const std::string& path) {
  const std::wstring wide_path = utf8_to_wide(path);
  HMODULE handle = nullptr;
  // This counts as a use, so a library that the host loaded stays when the host frees it.
  if (!GetModuleHandleExW(0, wide_path.c_str(), &handle)) handle = LoadLibraryW(wide_path.c_str());
  return handle ? std::optional(SharedLibrary(handle)) : std::nullopt;
}

void* SharedLibrary::FindAddress(const std::string& name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

}  // namespace Kiv::Platform
