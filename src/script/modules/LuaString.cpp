#include "script/modules/LuaString.h"

#include <cstdint>
#include <new>

#include "script/RawAccess.h"
#include "script/modules/RuntimeLog.h"

struct RuntimeStringData {
  uint32_t uses = 0;
};

namespace Kiv::Module {
namespace {

constexpr const char* kStringTable = "__stringtable";

// A handle is the address of one of these. The string table, which scripts can reach through the debug library, maps
// the text to the block and the handle to the block, which holds the text as its user value; so a handle stays valid
// as long as the table knows it, and nothing that a script puts there is taken for one.
struct HandleBlock {
  static inline char tag_anchor;

  RuntimeStringData data;
  const void* tag = &tag_anchor;
};

// The handle that the value on top of the stack stands for, or null. Pops it.
RuntimeString PopHandle(lua_State* L) {
  HandleBlock* block = ToBlock<HandleBlock>(L, -1);
  lua_pop(L, 1);
  return block ? &block->data : nullptr;
}

RuntimeString FindHandle(lua_State* L, int table, int text) {
  lua_pushvalue(L, text);
  lua_rawget(L, table);
  return PopHandle(L);
}

RuntimeString AddHandle(lua_State* L, int table, int text) {
  auto* block = new (lua_newuserdata(L, sizeof(HandleBlock))) HandleBlock;
  // That may have run a finaliser which passed the same text to a module.
  if (RuntimeString earlier = FindHandle(L, table, text)) {
    lua_pop(L, 1);
    return earlier;
  }
  lua_pushvalue(L, text);
  lua_setuservalue(L, -2);
  lua_pushvalue(L, text);
  lua_pushvalue(L, -2);
  lua_rawset(L, table);
  lua_rawsetp(L, table, &block->data);
  return &block->data;
}

// Pushes the string table and the handle's block, or nothing. The last two parameters word the complaint.
bool PushTableAndBlock(RuntimeString handle, lua_State* L, const char* function, const char* action) {
  if (!lua_checkstack(L, 4)) return false;
  if (lua_getfield(L, LUA_REGISTRYINDEX, kStringTable) != LUA_TTABLE) {
    lua_pop(L, 1);
    RuntimeLogf("LuaString.%s:%s lua string before create stringtable.", function, action);
    return false;
  }
  lua_rawgetp(L, -1, handle);
  const HandleBlock* block = ToBlock<HandleBlock>(L, -1);
  if (!block || &block->data != handle) {
    lua_pop(L, 2);
    RuntimeLogf("LuaString.%s:%s a lua string(0x%x) which does not exist.", function, action, LoggedAddress(handle));
    return false;
  }
  return true;
}

// Pushes the handle's text in place of its block: a string, or nil when a script has replaced it.
void ReplaceBlockWithText(lua_State* L) {
  if (lua_getuservalue(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  lua_remove(L, -2);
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
  if (!PushTableAndBlock(handle, L, "DeleteLuaString", "deleting")) return false;
  const int table = lua_gettop(L) - 1;
  if (--handle->uses == 0) {
    ReplaceBlockWithText(L);
    // The text leads to this handle unless a script has changed that.
    lua_pushvalue(L, -1);
    if (lua_type(L, -1) != LUA_TNIL && lua_rawget(L, table) == LUA_TUSERDATA && lua_touserdata(L, -1) == handle) {
      lua_pushvalue(L, -2);
      lua_pushnil(L);
      lua_rawset(L, table);
    }
    lua_pushnil(L);
    lua_rawsetp(L, table, handle);
  }
  lua_settop(L, table - 1);
  return true;
}

const char* GetLuaString(RuntimeString handle, lua_State* L) {
  if (!PushTableAndBlock(handle, L, "GetLuaString", "getting")) return nullptr;
  ReplaceBlockWithText(L);
  const char* text = lua_tostring(L, -1);
  lua_pop(L, 2);
  return text;
}

bool PushLuaString2Stack(RuntimeString handle, lua_State* L) {
  if (!PushTableAndBlock(handle, L, "PushLuaString2Stack", "getting")) return false;
  ReplaceBlockWithText(L);
  lua_remove(L, -2);
  return true;
}

}  // namespace Kiv::Module
