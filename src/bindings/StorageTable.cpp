#include "bindings/Conventions.h"
#include "bindings/ScriptTables.h"
#include "net/storage/Storage.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::Method;

// The key as the script gave it: the text that was read for it ends at a NUL, and the storage refuses a key that holds
// one rather than use what comes before it.
std::string WholeKey(lua_State* L) {
  size_t length = 0;
  const char* const text = lua_tolstring(L, 1, &length);
  return {text, length};
}

KivData Load(const std::string&, lua_State* L) { return Storage::Instance().Get(ApplicationId(L), WholeKey(L)); }

// False when nothing was written: an empty key or one with a NUL, no database, or a statement that failed.
bool Save(const std::string&, const KivData& value, lua_State* L) {
  return Storage::Instance().Set(ApplicationId(L), WholeKey(L), value);
}

}  // namespace

void RegisterStorage(lua_State* L) {
  LuaBinder::LuaNamespace(L, "Storage")[{
      Def("Load", Method<&Load>),
      Def("Save", Method<&Save>),
  }];
}

}  // namespace Kiv::Bindings
