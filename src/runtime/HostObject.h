#pragma once

#include <kiv/host_module.h>

#include <memory>
#include <string>
#include <string_view>

#include "foundation/RefCounted.h"
#include "runtime/ModuleGlobal.h"

namespace Kiv {

/// One object that the host has registered: the class and the user data of the module object that scripts see.
///
/// That object holds this one, since a script may keep it after the host has withdrawn it or the module has gone.
class HostObject final : public RefCounted {
 public:
  HostObject(std::string_view type_name, const HostObjectCallbacks& callbacks)
      : type_name_(type_name), callbacks_(callbacks) {}

  /// Makes the global, unless the object has no name. Called once, by a caller that holds the object.
  void Instantiate(const RuntimeHost& host);

  /// Removes the global. The host is never called again, and what scripts still ask of the object fails.
  void Withdraw();

 private:
  static int HasMethod(void* context, RuntimeObject* object, const RuntimeValue* key, int* result);
  static int Invoke(void* context, RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* args, int argc,
                    RuntimeValue* result);
  static int Destruct(void* context, RuntimeObject* object);

  const char* GetMethodName(const RuntimeValue* key) const;

  std::string type_name_;
  HostObjectCallbacks callbacks_;
  bool withdrawn_ = false;
  // Set from the moment that the module object is made.
  const RuntimeHost* host_ = nullptr;
  RuntimeClass class_{};
  std::unique_ptr<ModuleGlobal> global_;
};

}  // namespace Kiv
