#include "script/LuaKivData.h"

#include <string_view>

#include "platform/Stack.h"
#include "script/LuaErrors.h"

namespace Kiv {
namespace {

// Roughly what the heap gives to a table, and to a member.
constexpr size_t kTableBytes = 96;
constexpr size_t kPairBytes = 32;

// One conversion. It reads tables raw and has Lua allocate nothing, so no script runs before it ends.
class Reader {
 public:
  Reader(lua_State* L, int argument) : L_(L), argument_(argument) {}

  KivData Read(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNONE:
      case LUA_TNIL:
        return {};
      case LUA_TBOOLEAN:
        return lua_toboolean(L_, index) != 0;
      case LUA_TNUMBER:
        return ReadNumber(index);
      case LUA_TSTRING:
        return ReadText(index);
      case LUA_TTABLE:
        return ReadTable(index, depth + 1);
      default:
        Refuse(index, "value or table");
    }
  }

 private:
  // An integer that a KivData cannot hold is a number, which is exact up to 2^53, rather than its low 32 bits.
  KivData ReadNumber(int index) {
    if (lua_isinteger(L_, index)) {
      const lua_Integer integer = lua_tointeger(L_, index);
      if (integer == static_cast<int32_t>(integer)) return static_cast<int32_t>(integer);
    }
    return lua_tonumber(L_, index);
  }

  KivData ReadTable(int index, int depth) {
    budget_.AddTable(L_, depth);
    KivData table;
    table.MakeTable();
    const int key = lua_gettop(L_) + 1;
    for (lua_pushnil(L_); lua_next(L_, index); lua_pop(L_, 1)) {
      budget_.AddPair(L_);
      if (KivData* place = FindPlace(table, key)) *place = Read(key + 1, depth);
    }
    return table;
  }

  // Null for a key that is skipped.
  KivData* FindPlace(KivData& table, int key) {
    if (lua_type(L_, key) == LUA_TSTRING) return &table.Member(ReadText(key));
    if (lua_type(L_, key) != LUA_TNUMBER) Refuse(key, "number or string key");
    const lua_Integer position = lua_tointeger(L_, key);
    return position > 0 ? &budget_.AddElement(L_, table, position - 1) : nullptr;
  }

  std::string_view ReadText(int index) {
    const std::string_view text = lua_tostring(L_, index);
    budget_.AddText(L_, text.size());
    return text;
  }

  // However deep the culprit lies, the error names the argument that the script passed.
  [[noreturn]] void Refuse(int index, const char* expected) {
    RaiseArgumentError(L_, argument_, lua_pushfstring(L_, "%s expected, got %s", expected, luaL_typename(L_, index)));
  }

  lua_State* const L_;
  const int argument_;
  ConversionBudget budget_;
};

void PushTable(lua_State* L, const KivData& table) {
  if (Platform::IsStackLow() || !lua_checkstack(L, 3)) luaL_error(L, "table is nested too deeply");
  lua_createtable(L, static_cast<int>(table.GetElementCount()), static_cast<int>(table.GetMemberCount()));
  lua_Integer position = 0;
  for (const KivData& element : table.Elements()) {
    PushKivData(L, element);
    lua_rawseti(L, -2, ++position);
  }
  for (const auto& [name, member] : table.Members()) {
    PushKivData(L, member);
    lua_setfield(L, -2, name.c_str());
  }
}

}  // namespace

void ConversionBudget::AddTable(lua_State* L, int depth) {
  // The room is for a key, a value and the making of an error text.
  if (depth > KivData::kMaxDepth || !lua_checkstack(L, LUA_MINSTACK)) luaL_error(L, "table is nested too deeply");
  Spend(L, kTableBytes);
}

void ConversionBudget::AddPair(lua_State* L) { Spend(L, kPairBytes); }

void ConversionBudget::AddText(lua_State* L, size_t length) { Spend(L, sizeof(KivData) + length); }

KivData& ConversionBudget::AddElement(lua_State* L, KivData& table, lua_Unsigned index) {
  if (index >= KivData::kMaxElements) luaL_error(L, "table index is too large");
  const size_t count = static_cast<size_t>(index) + 1;
  if (count > table.GetElementCount()) Spend(L, (count - table.GetElementCount()) * sizeof(KivData));
  return *table.Element(count - 1);
}

void ConversionBudget::Spend(lua_State* L, size_t bytes) {
  if (bytes > remaining_) luaL_error(L, "value is too large");
  remaining_ -= bytes;
}

KivData LuaToKivData(lua_State* L, int index) {
  index = lua_absindex(L, index);
  return Reader(L, index).Read(index, 0);
}

KivData LuaTableToKivData(lua_State* L, int index) {
  if (!lua_istable(L, index)) RaiseTypeError(L, index, "table");
  return LuaToKivData(L, index);
}

void PushKivData(lua_State* L, const KivData& value) {
  switch (value.GetType()) {
    case KivData::Type::kNull:
      return lua_pushnil(L);
    case KivData::Type::kBool:
      return lua_pushboolean(L, value.GetBool());
    case KivData::Type::kInteger:
      return lua_pushinteger(L, value.GetInt());
    case KivData::Type::kNumber:
      return lua_pushnumber(L, value.GetDouble());
    case KivData::Type::kString:
      lua_pushstring(L, value.GetString().c_str());
      return;
    case KivData::Type::kTable:
      return PushTable(L, value);
  }
}

}  // namespace Kiv
