#include "script/modules/SystemClasses.h"

#include <lua.hpp>

#include "script/modules/LuaTable.h"
#include "script/modules/RuntimeLog.h"

namespace Kiv::Module {
namespace {

int NotImplemented(const char* operation, const RuntimeObject* object) {
  RuntimeLogf("LuaObj.%s:not implement:0x%x", operation, LoggedAddress(object ? object->runtimeClass : nullptr));
  return 0;
}

constexpr RuntimeClass kDefaultRuntimeClass = {
    .hasProperty = [](void*, RuntimeObject* object, const RuntimeValue*,
                      int*) { return NotImplemented("HasProperty", object); },
    .hasMethod = [](void*, RuntimeObject* object, const RuntimeValue*,
                    int*) { return NotImplemented("HasMethod", object); },
    .getProperty = [](void*, RuntimeObject* object, const RuntimeValue*,
                      RuntimeValue*) { return NotImplemented("GetProperty", object); },
    .setProperty = [](void*, RuntimeObject* object, const RuntimeValue*,
                      const RuntimeValue*) { return NotImplemented("SetProperty", object); },
    .invokeDefault = [](void*, RuntimeObject* object, const RuntimeValue*, int,
                        RuntimeValue*) { return NotImplemented("InvokeDefault", object); },
    .invoke = [](void*, RuntimeObject* object, const RuntimeValue*, const RuntimeValue*, int,
                 RuntimeValue*) { return NotImplemented("Invoke", object); },
    .destruct = [](void*, RuntimeObject* object) { return NotImplemented("Destruct", object); },
};

// `Function` as a callback, which has a context that it does not need.
template <auto Function, class... Arguments>
int AsCallback(void* /*context*/, Arguments... arguments) {
  return Function(arguments...);
}

int NothingToDestruct(void*, RuntimeObject*) { return 1; }

RuntimeClass Completed(RuntimeClass runtime_class) {
  FillMissingCallbacks(runtime_class);
  return runtime_class;
}

}  // namespace

RuntimeClass& GetSystemClass(int lua_type) {
  static RuntimeClass table_class = Completed({
      .hasProperty = AsCallback<LuaTable::HasProperty>,
      .hasMethod = AsCallback<LuaTable::HasMethod>,
      .getProperty = AsCallback<LuaTable::GetProperty>,
      .setProperty = AsCallback<LuaTable::SetProperty>,
      .invoke = AsCallback<LuaTable::Invoke>,
      .destruct = NothingToDestruct,
  });
  static RuntimeClass function_class =
      Completed({.invokeDefault = AsCallback<LuaFunction::InvokeDefault>, .destruct = NothingToDestruct});
  static RuntimeClass plain_class = kDefaultRuntimeClass;
  return lua_type == LUA_TTABLE ? table_class : lua_type == LUA_TFUNCTION ? function_class : plain_class;
}

void FillMissingCallbacks(RuntimeClass& runtime_class) {
  const auto fill = [&](auto callback) {
    if (!(runtime_class.*callback)) runtime_class.*callback = kDefaultRuntimeClass.*callback;
  };
  fill(&RuntimeClass::hasProperty);
  fill(&RuntimeClass::hasMethod);
  fill(&RuntimeClass::getProperty);
  fill(&RuntimeClass::setProperty);
  fill(&RuntimeClass::invokeDefault);
  fill(&RuntimeClass::invoke);
  fill(&RuntimeClass::destruct);
}

}  // namespace Kiv::Module
