#include "script/modules/TableText.h"

#include <optional>
#include <string_view>
#include <utility>

#include "foundation/Strings.h"
#include "script/LuaKivData.h"
#include "script/modules/LuaUserObj.h"
#include "script/modules/RuntimeValueConverter.h"

namespace Kiv::Module {
namespace {

std::optional<KivDataFormat> FindFormat(const char* name) {
  if (OrEmpty(name) == "xml") return KivDataFormat::kXml;
  if (OrEmpty(name) == "json") return KivDataFormat::kJson;
  return std::nullopt;
}

// Reads a table as a module sees it, which differs from LuaToKivData: every number is a double, a numeric key only
// means "append", and what has no text form is left out.
class TableReader {
 public:
  explicit TableReader(lua_State* L) : L_(L) {}

  KivData ReadTable(int index, int depth) {
    budget_.AddTable(L_, depth);
    KivData table;
    table.MakeTable();
    const int key = lua_gettop(L_) + 1;
    for (lua_pushnil(L_); lua_next(L_, index); lua_pop(L_, 1)) {
      budget_.AddPair(L_);
      std::optional<KivData> value = ReadValue(key + 1, depth);
      if (!value) continue;
      if (lua_type(L_, key) == LUA_TNUMBER) {
        budget_.AddElement(L_, table, table.GetElementCount()) = std::move(*value);
      } else if (lua_type(L_, key) == LUA_TSTRING) {
        table.Member(ReadText(key)) = std::move(*value);
      }
    }
    return table;
  }

 private:
  std::optional<KivData> ReadValue(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TBOOLEAN:
        return lua_toboolean(L_, index) != 0;
      case LUA_TNUMBER:
        return lua_tonumber(L_, index);
      case LUA_TSTRING:
        return ReadText(index);
      case LUA_TTABLE:
        return ReadTable(index, depth + 1);
      case LUA_TUSERDATA:
        // A module's own objects are left out, but any other userdata is an error, as it is everywhere.
        LuaUserObj::Check(L_, index);
        break;
    }
    return std::nullopt;
  }

  std::string_view ReadText(int index) {
    const std::string_view text = lua_tostring(L_, index);
    budget_.AddText(L_, text.size());
    return text;
  }

  lua_State* const L_;
  ConversionBudget budget_;
};

}  // namespace

int ParseText(const char* text, const char* format_name, RuntimeValue* table, lua_State* thread) {
  if (!table) return 0;
  table->type = KIV_VALUE_NONE;
  const std::optional format = FindFormat(format_name);
  if (!text || !format) return 0;
  const KivData parsed = KivData::FromText(text, *format);
  if (!parsed.IsTable()) return 0;
  return RunProtected(thread, [&](lua_State* L) {
    PushKivData(L, parsed);
    *table = FromStack(L, -1);
  });
}

int ToText(const RuntimeValue* table, const char* format_name, RuntimeValue* text, lua_State* thread) {
  if (!text) return 0;
  LuaObj* object = table && table->type == KIV_VALUE_OBJECT ? LuaObj::From(table->as.object) : nullptr;
  text->type = KIV_VALUE_NIL;
  const std::optional format = FindFormat(format_name);
  if (!object || !format) return 0;
  RunProtected(thread, [&](lua_State* L) {
    object->PushObj(L);
    if (!lua_istable(L, 1)) return;
    lua_pushstring(L, TableReader(L).ReadTable(1, 1).ToText(*format).c_str());
    *text = FromStack(L, -1);
  });
  return text->type == KIV_VALUE_STRING;
}

}  // namespace Kiv::Module
