/*
 * Checks that a call into Lua, and the getters and setters which the script calls back on the box,
 * make no heap allocation once warmed up.
 */
#include "../ScriptFixture.h"
#include "support/headless/Allocations.h"

namespace Kiv {
namespace {

using CostTest = ScriptFixture;

TEST_F(CostTest, CallsInEitherDirectionAllocateNothing) {
  Run("function Work(box) box:SetAlpha(box:GetAlpha()) box:SetRect(box:GetRect()) return box:GetID(), box.missing end");
  const auto box = MakeRef<Box>();
  Testing::SetGlobal(L, "keep", box);
  const LuaRef work = LookupScriptFunction(L, "Work");
  const auto call = [&] { LuaCaller(work).Call(box); };
  // A first call outside the count keeps one-time set-up from being charged to the second.
  call();
  EXPECT_EQ(Testing::CountAllocations(call), 0u);
}

}  // namespace
}  // namespace Kiv
