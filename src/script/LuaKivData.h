#pragma once

#include <cstddef>
#include <lua.hpp>

#include "foundation/KivData.h"

// Script values to and from dynamic values, for code that Lua called. Texts end at their first NUL either way.
namespace Kiv {

/// Counts what one conversion from a script has built. A small script value can stand for an enormous dynamic one,
/// through sparse indices or tables that are shared many times over.
class ConversionBudget {
 public:
  static constexpr size_t kMaxBytes = size_t{128} << 20;

  /// Each raises a script error when the value would grow beyond kMaxBytes, or deeper than KivData::kMaxDepth.
  void AddTable(lua_State* L, int depth);
  void AddPair(lua_State* L);
  void AddText(lua_State* L, size_t length);
  /// Also makes the element, with nulls before it.
  KivData& AddElement(lua_State* L, KivData& table, lua_Unsigned index);

 private:
  void Spend(lua_State* L, size_t bytes);

  size_t remaining_ = kMaxBytes;
};

/// The value at `index`; an absent one is null. An integer beyond 32 bits is a number. The keys of a table are strings,
/// or integers from 1 for the elements from 0; other numbers are skipped. Any other key or value raises an argument
/// error.
KivData LuaToKivData(lua_State* L, int index);
/// The same, but only for a table.
KivData LuaTableToKivData(lua_State* L, int index);

/// Pushes exactly one value. Finalisers may run meanwhile, so `value` must be out of the reach of scripts.
void PushKivData(lua_State* L, const KivData& value);

}  // namespace Kiv
