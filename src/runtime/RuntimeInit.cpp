#include "runtime/RuntimeInit.h"

#include <utility>

#include "app/Application.h"
#include "app/description/TypeRegistry.h"
#include "app/view/NormalLayout.h"
#include "controls/RegisterControls.h"
#include "script/LuaBinder.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

void RegisterTypes() {
  LayoutRegistry& layouts = LayoutRegistry::GetInstance();
  layouts.Register<NormalLayout>();
  RegisterControls();
}

void InstallScriptInterface(Application& application) {
  lua_State* const state = application.GetScriptEngine()->GetLuaState();
  LuaBinder::SetGlobalPointer(state, "__APP", &application);
}

}  // namespace

void RuntimeInit(Application& application) {
  static bool types_registered = false;
  if (!std::exchange(types_registered, true)) RegisterTypes();
  InstallScriptInterface(application);
}

}  // namespace Kiv
