#pragma once

#include <kiv/module.h>

// The classes that kiv supplies: those of script values, and the callbacks that a module's class leaves out.
namespace Kiv::Module {

/// The class of script values of that Lua type.
RuntimeClass& GetSystemClass(int lua_type);

/// Replaces each null callback with one that logs that it is not implemented, and fails.
void FillMissingCallbacks(RuntimeClass& runtime_class);

/// Calls one of the callbacks of the object's class. 0 when there is no object, class or callback.
template <auto Callback, class... Arguments>
int CallClass(RuntimeObject* object, Arguments... arguments) {
  const RuntimeClass* runtime_class = object ? object->runtimeClass : nullptr;
  if (!runtime_class || !(runtime_class->*Callback)) return 0;
  return (runtime_class->*Callback)(runtime_class->userContext, object, arguments...);
}

}  // namespace Kiv::Module
