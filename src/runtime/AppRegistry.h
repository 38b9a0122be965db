#pragma once

#include <kiv/view_manager.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NeverDestroyed.h"
#include "foundation/RefPtr.h"

namespace Kiv {

class Application;
class HostModule;

/// The applications that the view manager runs, by package path, each counted once for every view of it.
///
/// A package whose application has ended, as a script's Exit ends it, is not running: the next view of it starts it
/// anew, while the views of the old one keep their count of it until they are given back.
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

  /// Counts one more user of the package's application, which is started if the package is not running.
  Application& Acquire(const std::string& path, const Launch& launch);
  /// Counts one user of that application less, and ends what is left of it with the last.
  void Release(const Application* application);

  // Both are null for a package that is not running.
  Application* FindApplication(std::string_view path) const;
  HostModule* FindModule(std::string_view path) const;

  /// Sets the Lua debug hook of every application, now and later.
  void SetHook(Hook hook, int mask);

 private:
  friend class NeverDestroyed<AppRegistry>;

  struct Entry {
    std::string path;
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
  Entry* FindRunning(std::string_view path) const;

  // In the order of their start. An entry stays in its place while it is there.
  std::vector<std::unique_ptr<Entry>> entries_;
  Hook hook_ = nullptr;
  int hook_mask_ = 0;
};

}  // namespace Kiv
