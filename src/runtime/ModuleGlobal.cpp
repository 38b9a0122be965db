#include "runtime/ModuleGlobal.h"

namespace Kiv {

ModuleGlobal::ModuleGlobal(const RuntimeHost& host, const char* name, RuntimeObject* object)
    : host_(host), object_(object) {
  host_.funcs.CreateString(name, &name_, host_.L);
  host_.funcs.RegisterGlobalObject(name_, object_);
}

ModuleGlobal::~ModuleGlobal() {
  host_.funcs.UnregisterGlobalObject(name_, object_);
  host_.funcs.ReleaseObject(object_);
  host_.funcs.ReleaseString(name_, host_.L);
}

}  // namespace Kiv
