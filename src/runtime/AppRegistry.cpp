#include "runtime/AppRegistry.h"

#include <algorithm>

#include "app/Application.h"
#include "runtime/HostModule.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

// Hosts keep the ID in a buffer of this size.
constexpr size_t kIdBufferSize = 256;

RefPtr<FileSystemManager> MountPackage(std::string_view path, const AppRegistry::Launch& launch) {
  auto file_system = MakeRef<FileSystemManager>();
  file_system->Mount("app:", path);
  file_system->Mount("storage:", launch.storage_path);
  file_system->Mount("cache:", launch.cache_path);
  file_system->Mount("resource:", launch.resource_path);
  return file_system;
}

}  // namespace

AppRegistry::AppRegistry() = default;

AppRegistry& AppRegistry::GetInstance() {
  static NeverDestroyed<AppRegistry> instance;
  return *instance;
}

Application& AppRegistry::Acquire(const std::string& path, const Launch& launch) {
  if (Entry* const running = FindRunning(path)) {
    ++running->users;
    return *running->application;
  }
  const auto application = MakeRef<Application>(MountPackage(path, launch));
  Entry& entry = *entries_.emplace_back(std::make_unique<Entry>(
      Entry{path, application, MakeRef<HostModule>(), launch.module_callbacks, launch.app_callbacks}));
  Start(entry);
  return *application;
}

// The caller's count keeps the entry in place, whatever the callbacks do.
void AppRegistry::Start(Entry& entry) const {
  KivApplication* const app = ToHandle(entry.application.get());
  // A package without an entry description still has its views.
  kivRunApplication(app, "app.xml");
  if (entry.application->GetName().size() < kIdBufferSize) entry.application_id = entry.application->GetName();

  const char* const id = entry.application_id.c_str();
  const ModuleLifeCallbacks& module_callbacks = entry.module_callbacks;
  if (module_callbacks.onCreated) module_callbacks.onCreated(module_callbacks.user, ToHandle(entry.module.get()), id);
  entry.module->Register(kivGetScriptEngine(app));
  if (entry.app_callbacks.onCreated) entry.app_callbacks.onCreated(entry.app_callbacks.user, id, app);
  if (hook_) entry.application->GetScriptEngine()->SetHook(hook_, hook_mask_);
}

void AppRegistry::Release(const Application* application) {
  const auto found = std::ranges::find_if(
      entries_, [application](const std::unique_ptr<Entry>& entry) { return entry->application == application; });
  if (found == entries_.end() || --(*found)->users > 0) return;
  const std::unique_ptr<Entry> ended = std::move(*found);
  entries_.erase(found);
  End(*ended);
}

void AppRegistry::End(const Entry& entry) {
  const ModuleLifeCallbacks& module_callbacks = entry.module_callbacks;
  if (module_callbacks.onDestroy) module_callbacks.onDestroy(module_callbacks.user, ToHandle(entry.module.get()));
  entry.module->Shutdown();
  if (entry.app_callbacks.onDestroy) {
    entry.app_callbacks.onDestroy(entry.app_callbacks.user, entry.application_id.c_str(),
                                  ToHandle(entry.application.get()));
  }
  entry.application->End();
}

AppRegistry::Entry* AppRegistry::FindRunning(std::string_view path) const {
  const auto found = std::ranges::find_if(entries_, [path](const std::unique_ptr<Entry>& entry) {
    return entry->path == path && !entry->application->HasEnded();
  });
  return found != entries_.end() ? found->get() : nullptr;
}

Application* AppRegistry::FindApplication(std::string_view path) const {
  const Entry* const running = FindRunning(path);
  return running ? running->application.get() : nullptr;
}

HostModule* AppRegistry::FindModule(std::string_view path) const {
  const Entry* const running = FindRunning(path);
  return running ? running->module.get() : nullptr;
}

void AppRegistry::SetHook(Hook hook, int mask) {
  hook_ = hook;
  hook_mask_ = mask;
  for (const std::unique_ptr<Entry>& entry : entries_) entry->application->GetScriptEngine()->SetHook(hook, mask);
}

}  // namespace Kiv
