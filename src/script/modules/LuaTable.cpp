#include "script/modules/LuaTable.h"

#include "script/modules/LuaObj.h"
#include "script/modules/RuntimeLog.h"
#include "script/modules/RuntimeValueConverter.h"

namespace Kiv::Module {
namespace {

// Runs `body` with the object's value at index 1. The body may let go of the object.
template <class Body>
bool WithValue(LuaObj& object, const Body& body) {
  return object.Run([&](lua_State* L) {
    object.PushObj(L);
    body(L);
  });
}

template <class Body>
bool WithTable(RuntimeObject* table, const char* operation, const Body& body) {
  LuaObj* object = LuaObj::From(table);
  if (!object) return false;
  if (object->GetType() == LUA_TTABLE) return WithValue(*object, body);
  object->Run([&](lua_State* L) {
    RuntimeLogf("LuaTable.%s:expect table, got %s.", operation, lua_typename(L, object->GetType()));
  });
  return false;
}

// Pushes the field of the table at index 1, and returns its type.
int PushField(lua_State* L, const RuntimeValue& key) {
  ToStack(L, key);
  return lua_gettable(L, 1);
}

// Calls the value on top of the stack, if that is a function and its state still takes calls: one whose application
// has ended hears nothing more, as from any other native code.
bool CallTop(lua_State* L, const char* operation, const RuntimeValue* args, int argc, RuntimeValue* result) {
  if (const ScriptState* state = ScriptState::From(L); state && state->RefusesCalls()) return false;
  if (!lua_isfunction(L, -1)) {
    RuntimeLogf("%s:call a '%s'.", operation, luaL_typename(L, -1));
    return false;
  }
  const int function = lua_gettop(L);
  for (int i = 0; i < argc; ++i) ToStack(L, args[i]);
  lua_call(L, lua_gettop(L) - function, 1);
  if (result) *result = FromStack(L, -1);
  return true;
}

// A module knows every number as a double, and lua_next finds the key 1 only as an integer.
void PushKeyForNext(lua_State* L, const RuntimeValue& key) {
  ToStack(L, key);
  int is_integer = 0;
  const lua_Integer integer = lua_tointegerx(L, -1, &is_integer);
  if (key.type != KIV_VALUE_NUMBER || !is_integer) return;
  lua_pop(L, 1);
  lua_pushinteger(L, integer);
}

}  // namespace

int LuaTable::HasProperty(RuntimeObject* table, const RuntimeValue* key, int* result) {
  return key && result &&
         WithTable(table, "HasProperty", [&](lua_State* L) { *result = PushField(L, *key) != LUA_TNIL; });
}

int LuaTable::HasMethod(RuntimeObject* table, const RuntimeValue* key, int* result) {
  return key && result &&
         WithTable(table, "HasMethod", [&](lua_State* L) { *result = PushField(L, *key) == LUA_TFUNCTION; });
}

int LuaTable::GetProperty(RuntimeObject* table, const RuntimeValue* key, RuntimeValue* value) {
  if (!key || !value) return 0;
  return WithTable(table, "GetProperty", [&](lua_State* L) {
    PushField(L, *key);
    *value = FromStack(L, -1);
  });
}

int LuaTable::SetProperty(RuntimeObject* table, const RuntimeValue* key, const RuntimeValue* value) {
  LuaObj* object = LuaObj::From(table);
  if (!object || !key || !value) return 0;
  bool set = false;
  WithValue(*object, [&](lua_State* L) {
    // The table's __newindex may refuse, as may Lua for a nil key. That is a failure that nothing else reports.
    lua_pushcfunction(L, [](lua_State* thread) {
      lua_settable(thread, 1);
      return 0;
    });
    lua_pushvalue(L, 1);
    ToStack(L, *key);
    ToStack(L, *value);
    set = lua_pcall(L, 3, 0, 0) == LUA_OK;
  });
  return set;
}

int LuaTable::Invoke(RuntimeObject* table, const RuntimeValue* key, const RuntimeValue* args, int argc,
                     RuntimeValue* result) {
  if (!key) return 0;
  bool called = false;
  WithTable(table, "Invoke", [&](lua_State* L) {
    PushField(L, *key);
    called = CallTop(L, "LuaTable.Invoke", args, argc, result);
  });
  return called;
}

int LuaTable::GetTableLength(RuntimeObject* table, unsigned* length) {
  if (!length) return 0;
  return WithTable(table, "GetTableLength", [&](lua_State* L) { *length = static_cast<unsigned>(lua_rawlen(L, 1)); });
}

int LuaTable::GetTableActualLength(RuntimeObject* table, unsigned* count) {
  if (!count) return 0;
  return WithTable(table, "GetTableActualLength", [&](lua_State* L) {
    *count = 0;
    for (lua_pushnil(L); lua_next(L, 1); lua_pop(L, 1)) ++*count;
  });
}

int LuaTable::Enumerate(RuntimeObject* table, const RuntimeValue* previous_key, RuntimeValue* key,
                        RuntimeValue* value) {
  if (!key || !value) return 0;
  return WithTable(table, "Enumerate", [&](lua_State* L) {
    PushKeyForNext(L, previous_key ? *previous_key : RuntimeValue{});
    if (!lua_next(L, 1)) lua_settop(L, 3);
    RuntimeValueConverter next_key(L, 2);
    *value = FromStack(L, 3);
    *key = next_key.Leak();
  });
}

int LuaTable::EnumerateAll(RuntimeObject* table, int capacity, RuntimeValue* keys, RuntimeValue* values) {
  if (capacity < 1 || !keys || !values) return 0;
  return WithTable(table, "EnumerateAll", [&](lua_State* L) {
    RuntimeValueList key_list(L);
    RuntimeValueList value_list(L);
    for (lua_pushnil(L); key_list.size() < capacity && lua_next(L, 1); lua_pop(L, 1)) {
      key_list.Append(2);
      value_list.Append(3);
    }
    key_list.LeakInto(keys);
    value_list.LeakInto(values);
  });
}

int LuaFunction::InvokeDefault(RuntimeObject* function, const RuntimeValue* args, int argc, RuntimeValue* result) {
  bool called = false;
  if (LuaObj* object = LuaObj::From(function)) {
    WithValue(*object, [&](lua_State* L) { called = CallTop(L, "LuaFunction.InvokeDefault", args, argc, result); });
  }
  return called;
}

}  // namespace Kiv::Module
