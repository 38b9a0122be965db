#pragma once

#include <kiv/host_module.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RefCounted.h"
#include "runtime/HostObject.h"
#include "runtime/ModuleGlobal.h"

namespace Kiv {

/// The in-process module through which the host offers objects to one application's scripts, and calls their functions.
class HostModule final : public RefCounted {
 public:
  /// Loads the module into the state. The module has to live until Shutdown.
  void Register(KivScriptEngine* engine);
  /// Unloads every module of that state.
  void Shutdown();

  /// Adds an object, whose global is made when the module is loaded or at once if it is. The name may be empty.
  void AddCallbacks(std::string_view type_name, const HostObjectCallbacks& callbacks);
  /// Takes effect when the module is loaded.
  void SetEventTableName(std::string_view name) { event_table_name_ = name; }

  /// Null unless the module is loaded.
  const HostFuncs* GetHostFuncs() const { return host_ ? &host_->funcs : nullptr; }

  /// Calls the function that the event table holds under `key`.
  bool InvokeEvent(const RuntimeValue* key, const RuntimeValue* args, int argc, RuntimeValue* result) const;

  /// Withdraws the objects and removes the event table, if the module is loaded.
  void Unload();

 private:
  void Load();

  KivScriptEngine* engine_ = nullptr;
  const RuntimeHost* host_ = nullptr;
  std::vector<RefPtr<HostObject>> objects_;
  std::string event_table_name_;
  std::unique_ptr<ModuleGlobal> event_table_;
};

inline KivHostModule* ToHandle(HostModule* module) { return reinterpret_cast<KivHostModule*>(module); }
inline HostModule* FromHandle(KivHostModule* handle) { return reinterpret_cast<HostModule*>(handle); }

}  // namespace Kiv
