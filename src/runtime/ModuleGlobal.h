#pragma once

#include <kiv/module.h>

namespace Kiv {

/// A module object that is a global of the scripts for as long as this lives. It is not one if the name was taken.
class ModuleGlobal {
 public:
  /// Takes over the caller's reference to `object`.
  ModuleGlobal(const RuntimeHost& host, const char* name, RuntimeObject* object);
  ModuleGlobal(const ModuleGlobal&) = delete;
  ModuleGlobal& operator=(const ModuleGlobal&) = delete;
  ~ModuleGlobal();

  RuntimeObject* get() const { return object_; }

 private:
  const RuntimeHost& host_;
  RuntimeObject* const object_;
  RuntimeString name_ = nullptr;
};

}  // namespace Kiv
