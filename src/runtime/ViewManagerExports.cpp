#include <kiv/view_manager.h>

#include <memory>

#include "app/Application.h"
#include "foundation/Export.h"
#include "foundation/Strings.h"
#include "runtime/AppRegistry.h"
#include "runtime/HostModule.h"

using Kiv::AppRegistry;
using Kiv::Guarded;
using Kiv::OrEmpty;

/// Owns a root view, and one count of its application in the registry, which keeps the application.
struct KivViewHandle {
  std::string package_path;
  KivApplication* app = nullptr;
  KivView* view = nullptr;
};

KivViewHandle* kivCreateView(const char* package_path, const char* view_name, const char* storage_path,
                             const char* resource_path, const char* cache_path, ModuleLifeCallbacks module_callbacks,
                             AppLifeCallbacks app_callbacks) {
  if (!package_path) return nullptr;
  return Guarded([&]() -> KivViewHandle* {
    const AppRegistry::Launch launch{OrEmpty(storage_path), OrEmpty(resource_path), OrEmpty(cache_path),
                                     module_callbacks, app_callbacks};
    auto handle = std::make_unique<KivViewHandle>(KivViewHandle{package_path});
    handle->app = Kiv::ToHandle(&AppRegistry::GetInstance().Acquire(handle->package_path, launch));
    handle->view = kivCreateRootView(handle->app, view_name);
    if (handle->view) return handle.release();
    kivDestroyView(handle.release());
    return nullptr;
  });
}

void kivDestroyView(KivViewHandle* handle) {
  if (!handle) return;
  Guarded([owned = std::unique_ptr<KivViewHandle>(handle)] {
    kivDestroyRootView(owned->app, owned->view);
    // The package may have started anew since, beside what is left of this one.
    AppRegistry::GetInstance().Release(Kiv::FromHandle(owned->app));
  });
}

int kivActivateUIView(KivViewHandle* handle) { return handle && kivActivateView(handle->app, handle->view); }

int kivDeactivateUIView(KivViewHandle* handle) { return handle && kivDeactivateView(handle->app, handle->view); }

int kivBindContainer(KivViewHandle* handle, KivContainer* container) {
  return handle && kivBindRootView(handle->app, handle->view, container);
}

KivView* kivGetViewHandle(KivViewHandle* handle) { return handle ? handle->view : nullptr; }

KivScriptEngine* kivGetViewScriptEngine(KivViewHandle* handle) {
  return handle ? kivGetScriptEngine(handle->app) : nullptr;
}

int kivCheckApplicationExisted(const char* package_path) {
  return package_path && AppRegistry::GetInstance().FindApplication(package_path);
}

KivHostModule* kivGetModuleRegister(const char* package_path) {
  return package_path ? Kiv::ToHandle(AppRegistry::GetInstance().FindModule(package_path)) : nullptr;
}

void kivRegisterHookFunction(AppRegistry::Hook hook, int mask) { AppRegistry::GetInstance().SetHook(hook, mask); }
