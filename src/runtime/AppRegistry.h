#pragma once

#include <kiv/view_manager.h>

#include <map>
#include <string>
#include <string_view>

#include "foundation/NeverDestroyed.h"
#include "foundation/RefPtr.h"

namespace Kiv {

class Application;
class HostModule;

/// The applications that the view manager runs, by package path, each counted once for every view of it.
///
/// The host's callbacks may call back in. So a package is registered before anything runs in it, and is gone from the
/// registry before its end begins. What is left at process exit is not ended, since the host may be gone by then.
class AppRegistry {
 public:
  using Hook = void (*)(lua_State*, lua_Debug*);

  /// What it takes to start a package.
  struct Launch {
    std::string_view storage_path;
    std::string_view resource_path;
    std::string_view cache_path;
    ModuleLifeCallbacks module_callbacks;
    AppLifeCallbacks app_callbacks;
  };

  static AppRegistry& GetInstance();

  /// Counts one more user of the package's application, which is started if this is the first.
  Application& Acquire(const std::string& path, const Launch& launch);
  /// Counts one user less, and ends the application with the last.
  void Release(std::string_view path);

  // Both are null for a package that is not running.
  Application* FindApplication(std::string_view path) const;
  HostModule* FindModule(std::string_view path) const;

  /// Sets the Lua debug hook of every application, now and later.
  void SetHook(Hook hook, int mask);

 private:
  friend class NeverDestroyed<AppRegistry>;

  struct Entry {
    RefPtr<Application> application;
    RefPtr<HostModule> module;
    ModuleLifeCallbacks module_callbacks;
    AppLifeCallbacks app_callbacks;
    std::string application_id;
    int users = 1;
  };

  AppRegistry();

  void Start(Entry& entry) const;
  static void End(const Entry& entry);

  std::map<std::string, Entry, std::less<>> entries_;
  Hook hook_ = nullptr;
  int hook_mask_ = 0;
};

}  // namespace Kiv
