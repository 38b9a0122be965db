#include "script/modules/RuntimeLoader.h"

#include <map>
#include <utility>

#include "platform/SharedLibrary.h"
#include "script/modules/RuntimeHost.h"
#include "script/modules/RuntimeLog.h"

namespace Kiv::Module {
namespace {

using ModuleRegistry = std::map<const ScriptState*, RefPtr<RuntimeLoader>>;

// The modules are unloaded when the process ends, but the map stays: another static object may close a state later.
ModuleRegistry& GetLoaders() {
  static auto& loaders = *new ModuleRegistry;
  static const struct UnloadAtExit {
    ~UnloadAtExit() {
      for (const auto& [state, loader] : ModuleRegistry(loaders)) loader->Shutdown();
    }
  } unload_at_exit;
  return loaders;
}

bool HasAllEntryPoints(const Platform::SharedLibrary& library) {
  for (const char* name : {"kivRegisterHostFuncs", "kivRegisterModuleFuncs", "kivLoad", "kivUnload"}) {
    if (!library.Find<int()>(name)) {
      RuntimeLogf("RuntimeStub.Connect:export function not found:%s", name);
      return false;
    }
  }
  return true;
}

}  // namespace

RuntimeLoader::RuntimeLoader(ScriptState& state) : state_(&state), host_(CreateRuntimeHost(state.GetLuaState())) {}

RefPtr<RuntimeLoader> RuntimeLoader::ForState(ScriptState& state) {
  if (!state.GetLuaState()) return nullptr;
  if (RefPtr existing = Find(&state)) return existing;

  const auto loader = MakeRef<RuntimeLoader>(state);
  state.AtClose([loader, &state] {
    GetLoaders().erase(&state);
    loader->Shutdown();
    loader->host_.L = nullptr;
  });
  return GetLoaders()[&state] = loader;
}

RefPtr<RuntimeLoader> RuntimeLoader::Find(const ScriptState* state) {
  const auto found = GetLoaders().find(state);
  return found == GetLoaders().end() ? nullptr : found->second;
}

void RuntimeLoader::Init(ModuleFuncs module) {
  modules_.push_back(module);
  const bool loaded = module.registerHostFuncs && module.registerHostFuncs(module.context, &host_.funcs) &&
                      module.load && module.load(module.context);
  if (!loaded) RuntimeLogf("RuntimeLoader.Init (registerHostFunc||loadFunc) failed.");
}

void RuntimeLoader::InitByDll(const std::string& path) {
  const std::optional name = GetModuleNameFromPath(path);
  if (name && !dll_names_.contains(*name) && LoadDll(path, *name)) dll_names_.insert(*name);
}

bool RuntimeLoader::LoadDll(const std::string& path, const std::string& name) {
  const std::optional library = Platform::SharedLibrary::Load(path);
  if (!library) {
    RuntimeLogf("RuntimeStub.Connect:module load failed:%s", path.c_str());
    return false;
  }
  if (const lua_CFunction open = library->Find<int(lua_State*)>("luaopen_" + name)) {
    return state_ && state_->Run(open);
  }

  if (!HasAllEntryPoints(*library)) return false;
  if (!library->Find<int(const HostFuncs*)>("kivRegisterHostFuncs")(&host_.funcs)) {
    RuntimeLogf("RuntimeStub.RegisterHostFuncs:kivRegisterHostFuncs return false");
    return false;
  }
  if (!library->Find<int()>("kivLoad")()) {
    RuntimeLogf("RuntimeStub.Load:kivLoad return false");
    return false;
  }
  return true;
}

void RuntimeLoader::Shutdown() {
  dll_names_.clear();
  for (const ModuleFuncs& module : std::exchange(modules_, {})) {
    if (module.unload) module.unload(module.context);
  }
}

std::optional<std::string> GetModuleNameFromPath(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  const std::string_view file = separator == path.npos ? path : path.substr(separator + 1);
  const size_t extension = file.rfind(".dll");
  if (separator == path.npos && extension == file.npos) return std::nullopt;
  return std::string(file.substr(0, extension));
}

}  // namespace Kiv::Module
