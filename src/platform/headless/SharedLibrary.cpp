#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace Kiv::Platform {

std::optional<SharedLibrary> SharedLibrary::Load(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW);
  return handle ? std::optional(SharedLibrary(handle)) : std::nullopt;
}

void* SharedLibrary::FindAddress(const std::string& name) const { return dlsym(handle_, name.c_str()); }

}  // namespace Kiv::Platform
