#include "script/modules/RuntimeLog.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "foundation/HostCallbackSlot.h"

namespace Kiv::Module {

void RuntimeLogf(const char* format, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  InvokeHostCallback(line);
}

unsigned LoggedAddress(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace Kiv::Module
