#pragma once

#include <kiv/module.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptState.h"

namespace Kiv::Module {

/// The modules of one script state.
class RuntimeLoader final : public RefCounted {
 public:
  explicit RuntimeLoader(ScriptState& state);

  /// The state's loader, which lasts until the state closes. Null for a closed state.
  static RefPtr<RuntimeLoader> ForState(ScriptState& state);
  /// The same without making one.
  static RefPtr<RuntimeLoader> Find(const ScriptState* state);

  /// Both report failure to the host log only.
  void Init(ModuleFuncs module);
  void InitByDll(const std::string& path);

  /// Unloads the in-process modules and forgets the DLLs. Modules may be loaded again afterwards.
  void Shutdown();

 private:
  bool LoadDll(const std::string& path, const std::string& name);

  const WeakPtr<ScriptState> state_;
  RuntimeHost& host_;
  std::vector<ModuleFuncs> modules_;
  std::set<std::string> dll_names_;
};

/// The file's name up to its last ".dll". A path with neither a folder nor ".dll" has no module name.
std::optional<std::string> GetModuleNameFromPath(std::string_view path);

}  // namespace Kiv::Module
