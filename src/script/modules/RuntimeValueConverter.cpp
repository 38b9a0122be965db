#include "script/modules/RuntimeValueConverter.h"

#include <algorithm>
#include <utility>

#include "script/modules/LuaString.h"
#include "script/modules/LuaUserObj.h"

namespace Kiv::Module {
namespace {

RuntimeValue ObjectValue(RefPtr<LuaObj> object) {
  return {.type = KIV_VALUE_OBJECT, .as = {.object = object.Leak()->GetRecord()}};
}

void ReleaseValue(lua_State* L, const RuntimeValue& value) {
  if (value.type == KIV_VALUE_STRING) DeleteLuaString(value.as.string, L);
  if (value.type != KIV_VALUE_OBJECT) return;
  LuaObj* object = LuaObj::From(value.as.object);
  if (object && object->IsAlive()) object->Release();
}

}  // namespace

RuntimeValue FromStack(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
      return {.type = KIV_VALUE_NONE};
    case LUA_TNIL:
      return {.type = KIV_VALUE_NIL};
    case LUA_TBOOLEAN:
      return {.type = KIV_VALUE_BOOLEAN, .as = {.boolean = lua_toboolean(L, index)}};
    case LUA_TNUMBER:
      return {.type = KIV_VALUE_NUMBER, .as = {.number = lua_tonumber(L, index)}};
    case LUA_TSTRING:
      return {.type = KIV_VALUE_STRING, .as = {.string = CreateLuaString(L, index)}};
    case LUA_TUSERDATA:
      return ObjectValue(LuaUserObj::Check(L, index));
    default:
      return ObjectValue(MakeRef<LuaValueObj>(L, index));
  }
}

void ToStack(lua_State* L, const RuntimeValue& value) {
  luaL_checkstack(L, 1, nullptr);
  switch (value.type) {
    case KIV_VALUE_BOOLEAN:
      return lua_pushboolean(L, value.as.boolean);
    case KIV_VALUE_INTEGER:
      return lua_pushinteger(L, value.as.integer);
    case KIV_VALUE_NUMBER:
      return lua_pushnumber(L, value.as.number);
    case KIV_VALUE_STRING:
      if (PushLuaString2Stack(value.as.string, L)) return;
      break;
    case KIV_VALUE_OBJECT:
      if (LuaObj* object = LuaObj::From(value.as.object)) return object->PushObj(L);
      break;
  }
  lua_pushnil(L);
}

RuntimeValueConverter::~RuntimeValueConverter() { ReleaseValue(L_, value_); }

RuntimeValue RuntimeValueConverter::Leak() { return std::exchange(value_, {}); }

RuntimeValueList::~RuntimeValueList() {
  for (const RuntimeValue& value : values_) ReleaseValue(L_, value);
}

RuntimeValueList RuntimeValueList::FromArguments(lua_State* L) {
  RuntimeValueList list(L);
  const int count = lua_gettop(L);
  list.values_.reserve(count);
  for (int index = 1; index <= count; ++index) list.Append(index);
  return list;
}

void RuntimeValueList::Append(int index) {
  RuntimeValue& place = values_.emplace_back();
  place = FromStack(L_, index);
}

void RuntimeValueList::LeakInto(RuntimeValue* array) {
  std::ranges::copy(values_, array);
  values_.clear();
}

}  // namespace Kiv::Module
