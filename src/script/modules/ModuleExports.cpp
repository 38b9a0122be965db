#include <kiv/module.h>

#include "foundation/Export.h"
#include "script/modules/RuntimeLoader.h"
#include "script/modules/RuntimeLog.h"

using Kiv::Guarded;
using Kiv::ScriptState;
using Kiv::Module::RuntimeLoader;
using Kiv::Module::RuntimeLogf;

bool kivModuleRequire(KivScriptEngine* engine, const ModuleFuncs* funcs) {
  if (!engine) return false;
  Guarded([&] {
    const auto loader = RuntimeLoader::ForState(*ScriptState::FromHandle(engine));
    if (!loader || !funcs) return RuntimeLogf("RuntimeLoader.Init (moduleFunc||script_context||pHost is null) failed.");
    loader->Init(*funcs);
  });
  return true;
}

bool kivModuleRequireDLL(KivScriptEngine* engine, const char* path) {
  if (!engine) return false;
  Guarded([&] {
    const auto loader = RuntimeLoader::ForState(*ScriptState::FromHandle(engine));
    if (!loader || !path)
      return RuntimeLogf("RuntimeLoader.InitByDll (szDllPath||script_context||pHost is null) failed.");
    loader->InitByDll(path);
  });
  return true;
}

bool kivModuleShutdown(KivScriptEngine* engine) {
  Guarded([&] {
    if (const auto loader = RuntimeLoader::Find(ScriptState::FromHandle(engine))) loader->Shutdown();
  });
  return true;
}
