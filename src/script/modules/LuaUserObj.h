#pragma once

#include "script/modules/LuaObj.h"

namespace Kiv::Module {

/// An object of a module's class. Scripts see a userdata, which holds one reference and passes reads, writes and calls
/// on to the class. There is one at a time; when that has been collected, the next push makes another.
class LuaUserObj final : public LuaObj {
 public:
  LuaUserObj(RuntimeClass& runtime_class, ScriptState& state, void* user_data)
      : LuaObj(runtime_class, &state, LUA_TUSERDATA), user_data_(user_data) {}

  /// The object that the value at `index` stands for. Null for any other value, and for a userdata already finalised.
  static LuaUserObj* At(lua_State* L, int index);
  /// The same, held, with a script error in place of null.
  static RefPtr<LuaUserObj> Check(lua_State* L, int index);

  void* GetUserData() const override { return user_data_; }

 private:
  void PushValue(lua_State* L) override;

  void* const user_data_;
};

}  // namespace Kiv::Module
