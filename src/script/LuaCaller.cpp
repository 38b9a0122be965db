#include "script/LuaCaller.h"

#include "foundation/HostCallbackSlot.h"

namespace Kiv {

ScriptState* LuaCaller::GetCallableState() const {
  ScriptState* state = function_.GetState();
  if (state && state->RefusesCalls()) return nullptr;
  if (!state || function_) return state;
  InvokeHostCallback("LuaCaller::CallFunction, PushObject fail.");
  return nullptr;
}

}  // namespace Kiv
