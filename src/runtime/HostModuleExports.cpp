#include <kiv/host_module.h>

#include "foundation/Export.h"
#include "foundation/Strings.h"
#include "runtime/HostModule.h"

using Kiv::FromHandle;
using Kiv::Guarded;
using Kiv::OrEmpty;

int kivModuleCallbackRegister(KivHostModule* module, HostObjectCallbacks callbacks) {
  return kivModuleCallbackRegisterWithTypeName(module, nullptr, callbacks);
}

int kivModuleCallbackRegisterWithTypeName(KivHostModule* module, const char* type_name, HostObjectCallbacks callbacks) {
  if (!module) return 0;
  return Guarded([&] {
    FromHandle(module)->AddCallbacks(OrEmpty(type_name), callbacks);
    return 1;
  });
}

void kivModuleCallbackUnregisteAll(KivHostModule* module) {
  if (module) Guarded([&] { FromHandle(module)->Unload(); });
}

const HostFuncs* kivModuleGetHostFuncs(KivHostModule* module) {
  return module ? FromHandle(module)->GetHostFuncs() : nullptr;
}

int kivModuleRegisterEvent(KivHostModule* module, const char* name) {
  if (!module) return 0;
  return Guarded([&] {
    FromHandle(module)->SetEventTableName(OrEmpty(name));
    return 1;
  });
}

int kivModuleInvokeEvent(KivHostModule* module, const RuntimeValue* key, const RuntimeValue* args, int argc,
                         RuntimeValue* result) {
  return module && Guarded([&] { return FromHandle(module)->InvokeEvent(key, args, argc, result); });
}
