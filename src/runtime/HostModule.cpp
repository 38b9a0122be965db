#include "runtime/HostModule.h"

#include <utility>

namespace Kiv {

void HostModule::Register(KivScriptEngine* engine) {
  const ModuleFuncs funcs = {
      .registerHostFuncs =
          [](void* self, const HostFuncs* host) {
            static_cast<HostModule*>(self)->host_ = reinterpret_cast<const RuntimeHost*>(host);
            return 1;
          },
      .load =
          [](void* self) {
            static_cast<HostModule*>(self)->Load();
            return 1;
          },
      .unload =
          [](void* self) {
            static_cast<HostModule*>(self)->Unload();
            return 1;
          },
      .context = this,
  };
  engine_ = engine;
  kivModuleRequire(engine, &funcs);
}

void HostModule::Shutdown() { kivModuleShutdown(std::exchange(engine_, nullptr)); }

void HostModule::AddCallbacks(std::string_view type_name, const HostObjectCallbacks& callbacks) {
  const auto object = MakeRef<HostObject>(type_name, callbacks);
  objects_.push_back(object);
  if (host_) object->Instantiate(*host_);
}

// The host is asked for names on the way, and may answer by adding objects or by unloading the module.
void HostModule::Load() {
  const RuntimeHost& host = *host_;
  for (const RefPtr<HostObject>& object : std::vector(objects_)) object->Instantiate(host);

  RuntimeObject* table = nullptr;
  if (!event_table_name_.empty() && host.funcs.CreateTable(host.L, &table)) {
    event_table_ = std::make_unique<ModuleGlobal>(host, event_table_name_.c_str(), table);
  }
}

bool HostModule::InvokeEvent(const RuntimeValue* key, const RuntimeValue* args, int argc, RuntimeValue* result) const {
  return host_ && event_table_ && host_->funcs.Invoke(event_table_->get(), key, args, argc, result);
}

void HostModule::Unload() {
  if (!std::exchange(host_, nullptr)) return;
  const RefPtr self(this);
  event_table_name_.clear();
  for (const RefPtr<HostObject>& object : std::exchange(objects_, {})) object->Withdraw();
  event_table_.reset();
}

}  // namespace Kiv
