#include "runtime/RuntimeInit.h"

#include <utility>

#include "app/Application.h"
#include "app/description/TypeRegistry.h"
#include "app/view/NormalLayout.h"
#include "bindings/ScriptInterface.h"
#include "controls/RegisterControls.h"

namespace Kiv {
namespace {

void RegisterTypes() {
  LayoutRegistry& layouts = LayoutRegistry::GetInstance();
  layouts.Register<NormalLayout>();
  RegisterControls();
}

}  // namespace

void RegisterElementTypes() {
  static bool elements_registered = false;
  if (!std::exchange(elements_registered, true)) RegisterElements();
}

void RuntimeInit(Application& application) {
  static bool types_registered = false;
  RegisterElementTypes();
  if (!std::exchange(types_registered, true)) RegisterTypes();
  InstallScriptInterface(application);
}

}  // namespace Kiv
