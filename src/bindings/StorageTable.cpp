#include "bindings/Conventions.h"
#include "bindings/ScriptTables.h"
#include "net/storage/Storage.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::Method;

KivData Load(const std::string& key, lua_State* L) { return Storage::Instance().Get(ApplicationId(L), key); }

// False when nothing was written: an empty key, no database, or a statement that failed.
bool Save(const std::string& key, const KivData& value, lua_State* L) {
  return Storage::Instance().Set(ApplicationId(L), key, value);
}

}  // namespace

void RegisterStorage(lua_State* L) {
  LuaBinder::LuaNamespace(L, "Storage")[{
      Def("Load", Method<&Load>),
      Def("Save", Method<&Save>),
  }];
}

}  // namespace Kiv::Bindings
