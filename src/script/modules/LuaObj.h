#pragma once

#include <kiv/module.h>

#include "script/LuaRef.h"
#include "script/ScriptState.h"

namespace Kiv::Module {

/// The script's side of a RuntimeObject: the value that it stands for. The two share one allocation and one count.
class LuaObj {
 public:
  LuaObj(const LuaObj&) = delete;
  LuaObj& operator=(const LuaObj&) = delete;

  static LuaObj* From(const RuntimeObject* object) { return object ? static_cast<LuaObj*>(object->face) : nullptr; }
  RuntimeObject* GetRecord() { return &record_; }
  const RuntimeClass& GetClass() const { return *record_.runtimeClass; }

  void AddRef() { ++record_.referenceCount; }
  /// The last one calls the class's destruct.
  void Release();
  /// False during that call, when nothing may take hold of the object any more.
  bool IsAlive() const { return record_.referenceCount > 0; }

  /// ScriptState::Run in the object's state.
  template <class Body>
  bool Run(const Body& body) const {
    return state_ && state_->Run(body);
  }

  /// The Lua type of the value.
  int GetType() const { return type_; }
  /// What a user object was made with, which is never null; null for any other object.
  virtual void* GetUserData() const { return nullptr; }

  /// Pushes the value. In a state that is not the object's own, it logs and pushes nil.
  void PushObj(lua_State* L);

 protected:
  LuaObj(RuntimeClass& runtime_class, ScriptState* state, int type);
  virtual ~LuaObj() = default;

 private:
  virtual void PushValue(lua_State* L) = 0;

  RuntimeObject record_;
  const WeakPtr<ScriptState> state_;
  const int type_;
};

/// A script's table, function, coroutine or light userdata in the hands of a module.
class LuaValueObj final : public LuaObj {
 public:
  LuaValueObj(lua_State* L, int index);

 private:
  void PushValue(lua_State* L) override;

  const LuaRef value_;
};

}  // namespace Kiv::Module
