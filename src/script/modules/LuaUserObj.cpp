#include "script/modules/LuaUserObj.h"

#include <new>
#include <utility>

#include "script/RawAccess.h"
#include "script/modules/RuntimeLog.h"
#include "script/modules/RuntimeValueConverter.h"
#include "script/modules/SystemClasses.h"

namespace Kiv::Module {
namespace {

constexpr const char* kMetatable = "__luauserobj_meta__";
constexpr const char* kCache = "__luauserobj_weak__";
constexpr const char* kFieldsMark = "__luauserobj_env__";

struct UserBlock {
  static inline char tag_anchor;

  LuaUserObj* object = nullptr;  // Counted. Null once finalised.
  const void* tag = &tag_anchor;
};

int Fail(const char* message) {
  RuntimeLogf("%s", message);
  return 0;
}

// The closure that stands for a method. Its upvalues are the userdata and the key.
int CallMethod(lua_State* L) {
  const RefPtr object = LuaUserObj::Check(L, lua_upvalueindex(1));
  const RuntimeValueConverter key(L, lua_upvalueindex(2));
  const RuntimeValueList arguments = RuntimeValueList::FromArguments(L);
  RuntimeValueConverter result(L);
  if (!CallClass<&RuntimeClass::invoke>(object->GetRecord(), key.get(), arguments.data(), arguments.size(),
                                        result.get())) {
    return Fail("LuaUserObj.Caller:rtclass->invoke return false.");
  }
  ToStack(L, *result.get());
  return 1;
}

int Call(lua_State* L) {
  const RefPtr object = LuaUserObj::Check(L, 1);
  const RuntimeValueList arguments = RuntimeValueList::FromArguments(L);
  RuntimeValueConverter result(L);
  if (!CallClass<&RuntimeClass::invokeDefault>(object->GetRecord(), arguments.data(), arguments.size(), result.get())) {
    RuntimeLogf("userdata '%s' can not be call.", object->GetClass().name);
    return 0;
  }
  ToStack(L, *result.get());
  return 1;
}

int Index(lua_State* L) {
  lua_settop(L, 2);
  const RefPtr object = LuaUserObj::Check(L, 1);
  const RuntimeValueConverter key(L, 2);

  int is_method = 0;
  if (!CallClass<&RuntimeClass::hasMethod>(object->GetRecord(), key.get(), &is_method)) {
    return Fail("LuaUserObj.Index:rtclass->hasMethod return false.");
  }
  if (is_method) {
    lua_settop(L, 2);
    lua_pushcclosure(L, Protected<CallMethod>, 2);
    return 1;
  }

  int is_property = 0;
  if (!CallClass<&RuntimeClass::hasProperty>(object->GetRecord(), key.get(), &is_property)) {
    return Fail("LuaUserObj.Index:rtclass->hasProperty return false.");
  }
  if (!is_property) {
    PushFieldTable(L, 1, kFieldsMark);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
  }

  RuntimeValueConverter value(L);
  if (!CallClass<&RuntimeClass::getProperty>(object->GetRecord(), key.get(), value.get())) {
    return Fail("LuaUserObj.Index:rtclass->getProperty return false.");
  }
  ToStack(L, *value.get());
  return 1;
}

int NewIndex(lua_State* L) {
  lua_settop(L, 3);
  const RefPtr object = LuaUserObj::Check(L, 1);
  const RuntimeValueConverter key(L, 2);

  int is_method = 0;
  if (!CallClass<&RuntimeClass::hasMethod>(object->GetRecord(), key.get(), &is_method)) {
    return Fail("LuaUserObj.NewIndex:rtclass->hasMethod return false.");
  }
  if (is_method) {
    const char* key_text = luaL_tolstring(L, 2, nullptr);
    RuntimeLogf("userdata '%s' already exist '%s' method, can not be set.", object->GetClass().name, key_text);
    return 0;
  }

  int is_property = 0;
  if (!CallClass<&RuntimeClass::hasProperty>(object->GetRecord(), key.get(), &is_property)) return 0;
  if (is_property) {
    const RuntimeValueConverter value(L, 3);
    CallClass<&RuntimeClass::setProperty>(object->GetRecord(), key.get(), value.get());
  } else {
    PushFieldTable(L, 1, kFieldsMark);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
  }
  return 0;
}

int Finalise(lua_State* L) {
  UserBlock* block = ToBlock<UserBlock>(L, 1);
  if (block && block->object) std::exchange(block->object, nullptr)->Release();
  return 0;
}

void PushMetatable(lua_State* L) {
  static constexpr luaL_Reg kMetamethods[] = {
      {"__gc", Finalise},
      {"__index", Protected<Index>},
      {"__newindex", Protected<NewIndex>},
      {"__call", Protected<Call>},
      {},
  };
  if (luaL_newmetatable(L, kMetatable)) luaL_setfuncs(L, kMetamethods, 0);
}

}  // namespace

LuaUserObj* LuaUserObj::At(lua_State* L, int index) {
  const UserBlock* block = ToBlock<UserBlock>(L, index);
  return block ? block->object : nullptr;
}

RefPtr<LuaUserObj> LuaUserObj::Check(lua_State* L, int index) {
  if (LuaUserObj* object = At(L, index)) return object;
  // A method's upvalue is no argument that an error could name.
  if (ToBlock<UserBlock>(L, index)) luaL_error(L, "attempt to use a finalised module object");
  luaL_checkudata(L, index, kMetatable);
  RaiseTypeError(L, index, kMetatable);
}

void LuaUserObj::PushValue(lua_State* L) {
  // Any allocation may run finalisers, and they may let go of the object.
  RefPtr self(this);
  luaL_checkstack(L, 6, nullptr);
  PushWeakTable(L, LUA_REGISTRYINDEX, kCache);
  const int cache = lua_gettop(L);
  lua_rawgetp(L, cache, GetRecord());
  if (At(L, -1) != this) {
    auto* block = new (lua_newuserdata(L, sizeof(UserBlock))) UserBlock;
    PushMetatable(L);
    lua_setmetatable(L, -2);
    block->object = self.Leak();
    lua_pushvalue(L, -1);
    lua_rawsetp(L, cache, GetRecord());
  }
  lua_copy(L, -1, cache);
  lua_settop(L, cache);
}

}  // namespace Kiv::Module
