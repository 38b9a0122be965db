#include "script/LuaCaller.h"

#include "foundation/HostCallbackSlot.h"

namespace Kiv {

bool LuaCaller::CanCall() const {
  const ScriptState* state = function_.GetState();
  return state && !state->RefusesCalls() && function_;
}

ScriptState* LuaCaller::GetCallableState() const {
  ScriptState* state = function_.GetState();
  if (state && state->RefusesCalls()) return nullptr;
  if (!state || function_) return state;
  InvokeHostCallback("LuaCaller::CallFunction, PushObject fail.");
  return nullptr;
}

}  // namespace Kiv
