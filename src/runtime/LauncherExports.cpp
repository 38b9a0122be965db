#include <kiv/http.h>
#include <kiv/launcher.h>
#include <kiv/storage.h>

#include "app/Application.h"
#include "foundation/Export.h"
#include "foundation/HostCallbackSlot.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "runtime/StartupConfig.h"

namespace Kiv {
namespace {

void WriteToDebugger(void*, const char* text) { Platform::WriteDebugOutput(std::string(text) + "\r\n"); }

// Makes the folder unless it is there; a failure shows later, when the folder is used.
void MakeFolder(const std::string& path) {
  if (!path.empty() && !Platform::DirectoryExists(path)) Platform::MakeDirectory(path);
}

KivApplication* Start(std::string_view command_line, void (*created)(KivApplication*)) {
  StartupConfig& config = StartupConfig::GetInstance();
  config.Parse(command_line);
  const StartupConfig::Paths paths = config.GetPaths();

  // The package is looked for first, since the folders are made for a package that is there, or for a host that sets
  // the process up without one: a misspelt path, or a folder that holds no package, leaves nothing beside it.
  RefPtr<FileSystemManager> file_system;
  if (!paths.app.empty()) {
    file_system = MakeRef<FileSystemManager>();
    file_system->Mount("app:", paths.app);
  }
  const bool found = !file_system || file_system->OpenFile("app:app.xml");
  if (found) {
    MakeFolder(paths.storage);
    MakeFolder(paths.cache);
  }

  // Each start counts once more; the host shuts the client down as often. Requests resolve "cache:" paths against
  // the download folder, so it is the folder that "cache:" names; the client makes it when it is set.
  kivHTTPStartup();
  kivHTTPSetDefaultProxy(config.GetProxy());
  if (found) kivHTTPSetDownloadDirectory(paths.cache.c_str());
  SetHostCallback(nullptr, WriteToDebugger);
  kivSetStoragePath(paths.storage.c_str(), paths.cache.c_str());
  kivSetPixelScale(config.GetScale());
  if (!file_system) return nullptr;

  file_system->Mount("storage:", paths.storage);
  file_system->Mount("cache:", paths.cache);
  KivApplication* const app = kivCreateApplication(ToHandle(file_system.get()));
  if (!app) return nullptr;
  // The host may end the application from its callback, or from one that a script of the package causes.
  const RefPtr held(FromHandle(app));
  if (created) created(app);
  if (held->IsGivenBack()) return nullptr;
  const bool ran = kivRunApplication(app, "app.xml");
  if (held->IsGivenBack()) return nullptr;
  if (ran) return app;
  // What the host has not seen is not left to it.
  if (!created) kivEndApp(app);
  return nullptr;
}

}  // namespace
}  // namespace Kiv

KivApplication* kivStartApp(const char* command_line, void (*created)(KivApplication* app)) {
  if (!command_line || !*command_line) return nullptr;
  return Kiv::Guarded([&] { return Kiv::Start(command_line, created); });
}

int kivEndApp(KivApplication* app) {
  // The application holds its files, and lets go of them last.
  kivDestroyApplication(app);
  return 1;
}

const char* kivGetSrcAppName() { return Kiv::StartupConfig::GetInstance().GetSourceIpcName().c_str(); }

const char* kivGetDestAppName() { return Kiv::StartupConfig::GetInstance().GetDestinationIpcName().c_str(); }

void kivSetStoragePath(const char* storage_folder, const char* cache_folder) {
  SetStoragePath(storage_folder, cache_folder);
}
