#pragma once

#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/LuaRef.h"

// Makes functions, constants, tables, classes and script chunks known to a Lua state:
//
//     LuaNamespace(L, "System")[{
//         Def("Tick", Method<&GetTick>),
//         LuaTable("Input")[{DefValue("KEYUP", 2), Def("KeybdEvent", Method<&SendKey>)}],
//     }];
//
// All of it is safe to call from anywhere and on any state, also a host's own. Errors go to the host log.
namespace Kiv::LuaBinder {

struct FunctionRegistration {
  const char* name;
  lua_CFunction function;
};

template <class T>
struct ValueRegistration {
  const char* name;
  T value;
};

/// A chunk, source or precompiled, that is run with the target as its environment. What it does not find there it reads
/// from the globals. If it fails, the registrations after it still happen.
struct ScriptRegistration {
  std::string_view chunk;
  std::string chunk_name;
};

class LuaTable;
using LuaRegistration = std::variant<FunctionRegistration, ValueRegistration<int>, ScriptRegistration, LuaTable>;

/// Registrations, which happen in their order.
using LuaScope = std::initializer_list<LuaRegistration>;

/// A new table, which is registered under its name.
class LuaTable {
 public:
  explicit LuaTable(const char* name) : name_(name) {}

  /// This table with `scope` added to it.
  [[nodiscard]] LuaTable operator[](LuaScope scope) const;

  const char* GetName() const { return name_; }
  const std::vector<LuaRegistration>& GetEntries() const { return entries_; }

 private:
  const char* name_;
  std::vector<LuaRegistration> entries_;
};

inline FunctionRegistration Def(const char* name, lua_CFunction function) { return {name, function}; }
inline ValueRegistration<int> DefValue(const char* name, int value) { return {name, value}; }
inline ScriptRegistration DefScript(std::string_view chunk, std::string_view chunk_name) {
  return {chunk, std::string(chunk_name)};
}

/// A target: the global table of that name, which is made if the global is nil. Without a name, the globals themselves.
class LuaNamespace {
 public:
  explicit LuaNamespace(lua_State* L, std::string_view name = {}) : L_(L), name_(name) {}

  void operator[](LuaScope scope) const;

 private:
  lua_State* L_;
  std::string name_;
};

/// A target: the metatable of a class, which holds its methods. It exists only inside RegisterClassMetatable.
class ClassScope {
 public:
  ClassScope(lua_State* L, int metatable_index) : L_(L), metatable_(metatable_index) {}

  /// For registering the class's constructor in a LuaNamespace.
  lua_State* GetState() const { return L_; }

  /// Lets objects of this class pass where a `base_name` is expected.
  void AddBaseClass(const char* base_name) const;

  void operator[](LuaScope scope) const;

 private:
  lua_State* L_;
  int metatable_;
};

/// Makes the metatable for objects whose type name is `class_name` and lets `describe` fill it, unless the state has
/// it.
void RegisterClassMetatable(lua_State* L, const char* class_name, void (*describe)(const ClassScope&));

/// A global that holds a light userdata. Any other value reads as null.
void SetGlobalPointer(lua_State* L, const char* name, void* pointer);
void* GetGlobalPointer(lua_State* L, const char* name);

}  // namespace Kiv::LuaBinder
