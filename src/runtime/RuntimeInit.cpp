#include "runtime/RuntimeInit.h"

#include <utility>

#include "app/Application.h"
#include "app/description/TypeRegistry.h"
#include "app/view/NormalLayout.h"
#include "bindings/ScriptInterface.h"
#include "controls/RegisterControls.h"

namespace Kiv {

void RegisterElementTypes() {
  static bool types_registered = false;
  if (std::exchange(types_registered, true)) return;
  LayoutRegistry::GetInstance().Register<NormalLayout>();
  RegisterControls();
  RegisterElements();
}

void RuntimeInit(Application& application) {
  RegisterElementTypes();
  InstallScriptInterface(application);
}

}  // namespace Kiv
