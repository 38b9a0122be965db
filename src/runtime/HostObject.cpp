#include "runtime/HostObject.h"

namespace Kiv {
namespace {

template <class... Args>
int Unsupported(Args...) {
  return 0;
}

}  // namespace

void HostObject::Instantiate(const RuntimeHost& host) {
  if (type_name_.empty()) {
    const char* const name = callbacks_.getTypeName ? callbacks_.getTypeName(callbacks_.user) : nullptr;
    if (!name) return;
    type_name_ = name;
  }
  if (withdrawn_) return;

  host_ = &host;
  class_ = {
      .name = type_name_.c_str(),
      .hasProperty = Unsupported,
      .hasMethod = HasMethod,
      .getProperty = Unsupported,
      .setProperty = Unsupported,
      .invokeDefault = Unsupported,
      .invoke = Invoke,
      .destruct = Destruct,
      .userContext = this,
  };
  RuntimeObject* object = nullptr;
  if (!host.funcs.CreateUserObject(this, &class_, host.L, &object)) return;
  AddRef();  // For the module object, until Destruct.
  global_ = std::make_unique<ModuleGlobal>(host, type_name_.c_str(), object);
  // Setting a global can run a script's finalisers, and they can call the host.
  if (withdrawn_) global_.reset();
}

void HostObject::Withdraw() {
  withdrawn_ = true;
  callbacks_ = {};
  global_.reset();
}

int HostObject::HasMethod(void* context, RuntimeObject*, const RuntimeValue* key, int* result) {
  const auto& self = *static_cast<const HostObject*>(context);
  const char* const name = self.GetMethodName(key);
  if (!name || !self.callbacks_.hasMethod || !self.callbacks_.hasMethod(self.callbacks_.user, name)) return 0;
  if (result) *result = 1;
  return 1;
}

int HostObject::Invoke(void* context, RuntimeObject*, const RuntimeValue* key, const RuntimeValue* args, int argc,
                       RuntimeValue* result) {
  const auto& self = *static_cast<const HostObject*>(context);
  const char* const name = self.GetMethodName(key);
  return name && self.callbacks_.invoke &&
         self.callbacks_.invoke(self.callbacks_.user, name, args, argc, result, &self.host_->funcs);
}

int HostObject::Destruct(void* context, RuntimeObject*) {
  static_cast<const HostObject*>(context)->Release();
  return 1;
}

const char* HostObject::GetMethodName(const RuntimeValue* key) const {
  const char* name = nullptr;
  if (key && key->type == KIV_VALUE_STRING) host_->funcs.GetStringUtf8(key->as.string, &name, host_->L);
  return name;
}

}  // namespace Kiv
