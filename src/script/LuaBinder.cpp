#include "script/LuaBinder.h"

#include <span>

#include "script/RawAccess.h"
#include "script/ScriptState.h"

namespace Kiv::LuaBinder {
namespace {

// Its address is the registry's key for the metatable that all chunk environments share.
char environment_metatable_key;

void PushEnvironmentMetatable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &environment_metatable_key) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushglobaltable(L);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &environment_metatable_key);

  // Scripts are told its reference number. They may overwrite that, so it is never read back.
  lua_pushglobaltable(L);
  lua_pushvalue(L, -2);
  lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
  RawSetField(L, -2, "__script_ref");
  lua_pop(L, 1);
}

// Registers into the table at a stack index.
class Registrar {
 public:
  Registrar(lua_State* L, int target, bool global) : L_(L), target_(target), global_(global) {}

  void Register(std::span<const LuaRegistration> registrations) const {
    luaL_checkstack(L_, LUA_MINSTACK, nullptr);
    for (const LuaRegistration& registration : registrations) std::visit(*this, registration);
  }

  void operator()(const FunctionRegistration& entry) const {
    lua_pushcfunction(L_, entry.function);
    lua_setfield(L_, target_, entry.name);
  }

  void operator()(const ValueRegistration<int>& entry) const {
    lua_pushinteger(L_, entry.value);
    lua_setfield(L_, target_, entry.name);
  }

  void operator()(const LuaTable& table) const {
    lua_newtable(L_);
    Registrar(L_, lua_gettop(L_), false).Register(table.GetEntries());
    lua_setfield(L_, target_, table.GetName());
  }

  void operator()(const ScriptRegistration& script) const {
    const auto& [chunk, name] = script;
    if (luaL_loadbufferx(L_, chunk.data(), chunk.size(), name.c_str(), nullptr) != LUA_OK) return LogAndPopError(L_);
    if (!global_) SetEnvironment();
    if (lua_pcall(L_, 0, 0, 0) != LUA_OK) LogAndPopError(L_);
  }

 private:
  // Makes the target the environment of the chunk on top of the stack.
  void SetEnvironment() const {
    const int chunk = lua_gettop(L_);
    if (!lua_getmetatable(L_, target_)) {
      PushEnvironmentMetatable(L_);
      lua_setmetatable(L_, target_);
    }
    lua_pushvalue(L_, target_);
    lua_setupvalue(L_, chunk, 1);
    lua_settop(L_, chunk);
  }

  lua_State* const L_;
  const int target_;
  const bool global_;
};

void PushNamespace(lua_State* L, const char* name) {
  const int type = lua_getglobal(L, name);
  if (type == LUA_TTABLE) return;
  if (type != LUA_TNIL) luaL_error(L, "%s is not a table.", name);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setglobal(L, name);
}

}  // namespace

LuaTable LuaTable::operator[](LuaScope scope) const {
  LuaTable table = *this;
  table.entries_.insert(table.entries_.end(), scope);
  return table;
}

void LuaNamespace::operator[](LuaScope scope) const {
  RunProtected(L_, [&](lua_State* L) {
    if (name_.empty()) {
      lua_pushglobaltable(L);
    } else {
      PushNamespace(L, name_.c_str());
    }
    // The namespace "_G" is the globals too, and must not be given itself to fall back on.
    lua_pushglobaltable(L);
    Registrar(L, lua_gettop(L) - 1, lua_rawequal(L, -1, -2)).Register(scope);
  });
}

void ClassScope::AddBaseClass(const char* base_name) const {
  luaL_getsubtable(L_, metatable_, "__base");
  lua_pushboolean(L_, true);
  lua_setfield(L_, -2, base_name);
  lua_pop(L_, 1);
}

void ClassScope::operator[](LuaScope scope) const { Registrar(L_, metatable_, false).Register(scope); }

void RegisterClassMetatable(lua_State* thread, const char* class_name, void (*describe)(const ClassScope&)) {
  if (!class_name) return;
  RunProtected(thread, [&](lua_State* L) {
    if (luaL_newmetatable(L, class_name)) describe(ClassScope(L, lua_gettop(L)));
  });
}

void SetGlobalPointer(lua_State* thread, const char* name, void* pointer) {
  RunProtected(thread, [&](lua_State* L) {
    lua_pushlightuserdata(L, pointer);
    lua_setglobal(L, name);
  });
}

void* GetGlobalPointer(lua_State* thread, const char* name) {
  void* pointer = nullptr;
  RunProtected(thread, [&](lua_State* L) {
    if (lua_getglobal(L, name) == LUA_TLIGHTUSERDATA) pointer = lua_touserdata(L, -1);
  });
  return pointer;
}

}  // namespace Kiv::LuaBinder
