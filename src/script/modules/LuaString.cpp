#include "script/modules/LuaString.h"

#include <cstdint>
#include <new>

#include "script/modules/RuntimeLog.h"

struct RuntimeStringData {
  uint32_t uses = 0;
};

namespace Kiv::Module {
namespace {

constexpr const char* kStringTable = "__stringtable";

RuntimeString FindHandle(lua_State* L, int table, int text) {
  lua_pushvalue(L, text);
  lua_rawget(L, table);
  const auto handle = static_cast<RuntimeString>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return handle;
}

RuntimeString AddHandle(lua_State* L, int table, int text) {
  RuntimeString handle = new (lua_newuserdata(L, sizeof(RuntimeStringData))) RuntimeStringData;
  // That may have run a finaliser which passed the same text to a module.
  if (RuntimeString earlier = FindHandle(L, table, text)) return earlier;
  lua_pushvalue(L, text);
  lua_insert(L, -2);
  lua_rawset(L, table);
  lua_pushvalue(L, text);
  lua_rawsetp(L, table, handle);
  return handle;
}

// Pushes the string table and the handle's text, or nothing. The last two parameters word the complaint.
bool PushTableAndText(RuntimeString handle, lua_State* L, const char* function, const char* action) {
  if (!lua_checkstack(L, 4)) return false;
  if (lua_getfield(L, LUA_REGISTRYINDEX, kStringTable) != LUA_TTABLE) {
    lua_pop(L, 1);
    RuntimeLogf("LuaString.%s:%s lua string before create stringtable.", function, action);
    return false;
  }
  if (lua_rawgetp(L, -1, handle) != LUA_TSTRING) {
    lua_pop(L, 2);
    RuntimeLogf("LuaString.%s:%s a lua string(0x%x) which does not exist.", function, action, LoggedAddress(handle));
    return false;
  }
  return true;
}

}  // namespace

RuntimeString CreateLuaString(lua_State* L, int index) {
  const int text = lua_absindex(L, index);
  luaL_checkstack(L, 4, nullptr);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, kStringTable);
  const int table = lua_gettop(L);
  RuntimeString handle = FindHandle(L, table, text);
  if (!handle) handle = AddHandle(L, table, text);
  ++handle->uses;
  lua_settop(L, table - 1);
  return handle;
}

bool DeleteLuaString(RuntimeString handle, lua_State* L) {
  if (!PushTableAndText(handle, L, "DeleteLuaString", "deleting")) return false;
  const int table = lua_gettop(L) - 1;
  if (--handle->uses == 0) {
    lua_pushnil(L);
    lua_rawsetp(L, table, handle);
    lua_pushnil(L);
    lua_rawset(L, table);
  }
  lua_settop(L, table - 1);
  return true;
}

const char* GetLuaString(RuntimeString handle, lua_State* L) {
  if (!PushTableAndText(handle, L, "GetLuaString", "getting")) return nullptr;
  const char* text = lua_tostring(L, -1);
  lua_pop(L, 2);
  return text;
}

bool PushLuaString2Stack(RuntimeString handle, lua_State* L) {
  if (!PushTableAndText(handle, L, "PushLuaString2Stack", "getting")) return false;
  lua_remove(L, -2);
  return true;
}

}  // namespace Kiv::Module
