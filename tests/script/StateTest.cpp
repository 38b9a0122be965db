/*
 * Covers the life of a script state and the registration of names in it. A close requested by a
 * running script is put off until the outermost call has ended, after which native calls into the
 * state fail instead of crashing. The registration tests fill globals and tables through
 * LuaNamespace and run chunks inside them, with errors going to the log.
 */
#include "ScriptFixture.h"
#include "platform/CPtr.h"
#include "support/CommaLocale.h"

namespace Kiv {
namespace {

using namespace LuaBinder;
using Testing::TakeLog;
using StateTest = ScriptFixture;
using RegistrationTest = ScriptFixture;

void CloseState(lua_State* L) { ScriptState::From(L)->Close(); }
KivObject* GetOwner(lua_State* L) { return ScriptState::From(L)->GetOwner(); }
void Call(const LuaRef& function) { LuaCaller(function).Call(); }
int32_t Answer() { return 42; }

TEST_F(StateTest, HasNoAccessToFiles) {
  EXPECT_EQ(Evaluate("io, package, require"), "nil, nil, nil");
  Run("assert(coroutine and table and os and string and math and utf8 and debug)");
}

TEST_F(StateTest, EveryCoroutineLeadsToTheOwnerWhileItLives) {
  auto owner = MakeRef<Shape>();
  const auto owned = MakeRef<ScriptState>(owner);
  lua_State* other = owned->GetLuaState();
  RegisterClassMetatable(other, Shape::kTypeName, Shape::Describe);
  LuaNamespace{other}[{Def("GetOwner", Method<&GetOwner>)}];
  // The collection drops the userdata made for the owner, which would otherwise keep it alive; its
  // return value is the 0 in the result.
  EXPECT_EQ(Testing::Evaluate(other, "coroutine.wrap(GetOwner)():GetType(), collectgarbage()"), "Shape, 0");
  // The state does not keep its owner alive, so GetOwner gives nil from here on.
  owner = nullptr;
  EXPECT_EQ(Testing::Evaluate(other, "GetOwner()"), "nil");
}

TEST_F(StateTest, ClosingUnderAScriptWaitsForTheOutermostCall) {
  int actions = 0;
  // Runs while the state still works, since it can evaluate a global, and sees that the script
  // reached its end.
  state->AtClose([&] { actions += Evaluate("finished") == "true"; });
  Define({Def("Close", Method<&CloseState>), Def("Call", Method<&Call>)});
  // Close is called in a coroutine inside a nested call. The outer chunk goes on and can still use
  // its box.
  Run("local box = Box() Call(function() coroutine.wrap(Close)() end) box:SetAlpha(1) finished = true");
  EXPECT_EQ(state->GetLuaState(), nullptr);
  // A second Close does nothing, so the action has run just once.
  state->Close();
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(state->Run([](lua_State*) {}));
}

TEST_F(StateTest, IsNotClosedUnderAScriptThatAHostCalledByItself) {
  Define({Def("Close", Method<&CloseState>)});
  // The chunk runs without going through the state, so no enclosing call is there to carry out the
  // close. It stays pending until Evaluate has returned its answer.
  EXPECT_FALSE(luaL_dostring(L, "Close() finished = true"));
  EXPECT_EQ(Evaluate("finished"), "true");
  EXPECT_EQ(state->GetLuaState(), nullptr);
}

TEST_F(StateTest, FinalisersThatRunAtCloseLeakNothing) {
  Define({Def("Call", Method<&Call>)});
  // While the state closes, this creates a new object and calls back into native code with a
  // failing function. TearDown then checks that no object is left.
  Run("keep = setmetatable({}, {__gc = function() late = Box() Call(error) end})");
}

TEST_F(StateTest, AHostsOwnStateWorksUntilTheHostClosesIt) {
  // A plain Lua state that no ScriptState made: classes and references work in it, and its owner
  // is null.
  CPtr<lua_State, lua_close> own(luaL_newstate());
  RegisterClassMetatable(own.get(), Box::kTypeName, Box::Describe);
  Testing::RunScript(own.get(), "box = Box() function Alpha() return box:GetAlpha() end");
  const LuaRef function = LookupScriptFunction(own.get(), "Alpha");
  EXPECT_EQ(LuaCaller(function).CallForResult(), KivData(255));
  EXPECT_EQ(GetOwner(own.get()), nullptr);
  // A reference belongs to its own state and is not pushed into another.
  EXPECT_FALSE(function.Push(L));

  // Closing the state empties the reference, so a later call fails instead of touching freed
  // memory.
  own.reset();
  EXPECT_TRUE(function.IsEmpty());
  EXPECT_FALSE(LuaCaller(function).Call());
}

// Scripts reach the registry through the debug library. Whatever they put there, kiv takes no pointer from it.
TEST_F(StateTest, APointerThatAScriptPutsInTheRegistryIsNotTakenForTheState) {
  Define({Def("GetOwner", Method<&GetOwner>)});
  // Replaces each value stored under a userdata key with a pointer of the script's own.
  Run(R"(local light = debug.upvalueid(function() return GetOwner end, 1)
         for key, value in pairs(debug.getregistry()) do
           if type(key) == 'userdata' then debug.getregistry()[key] = light end
         end)");
  // The state no longer knows itself, and so runs nothing more for native code; it is closed as usual.
  EXPECT_EQ(ScriptState::From(L), nullptr);
  // Nothing is evaluated any more, so the text is empty.
  EXPECT_EQ(Evaluate("1"), "");
}

TEST_F(RegistrationTest, FillsGlobalsAndTablesAndKeepsWhatIsThere) {
  Define({Def("f", Method<&Answer>), DefValue("N", 3)});
  LuaNamespace(L, "A")[{DefValue("first", 1)}];
  // Opening A again adds to the table, and first is still there afterwards.
  LuaNamespace(L, "A")[{LuaTable("T")[{Def("f", Method<&Answer>), LuaTable("U")[{DefValue("N", 4)}]}]}];
  EXPECT_EQ(Evaluate("f(), N, A.first, A.T.f(), A.T.U.N"), "42, 3, 1, 42, 4");

  // The name is already registered in this state, so the callback must not run.
  RegisterClassMetatable(L, Box::kTypeName, [](const ClassScope&) { ADD_FAILURE() << "Registered twice"; });

  SetGlobalPointer(L, "pointer", this);
  EXPECT_EQ(GetGlobalPointer(L, "pointer"), this);
  // A is a table, not a pointer, and gives null.
  EXPECT_EQ(GetGlobalPointer(L, "A"), nullptr);
}

TEST_F(RegistrationTest, AChunkInANamespaceWritesThereAndReadsTheGlobals) {
  // The chunk assigns x inside A but finds math among the globals.
  LuaNamespace(L, "A")[{DefScript("x = math.abs(-1)", "a.lua")}];
  EXPECT_EQ(Evaluate("A.x, x, math.type(__script_ref)"), "1, nil, integer");

  // Overwrites the global that namespace chunks left behind; the next namespace must still work
  // and share the same metatable.
  Run("__script_ref = 1");
  const std::string precompiled = [&] {
    std::string bytes;
    state->Run([&](lua_State* thread) {
      luaL_dostring(thread, "return string.dump(load('y = A.x + 1'))");
      // Compiled code contains zero bytes, so the length has to be passed along.
      bytes.assign(lua_tostring(thread, -1), lua_rawlen(thread, -1));
    });
    return bytes;
  }();
  LuaNamespace(L, "B")[{DefScript(precompiled, "b.lua")}];
  // A.x is 1, so the precompiled chunk stores 1 + 1 = 2, in B and not among the globals.
  EXPECT_EQ(Evaluate("B.y, getmetatable(A) == getmetatable(B)"), "2, true");
}

TEST_F(RegistrationTest, AFailingChunkIsLoggedAndTheRestGoesOn) {
  const Testing::CommaLocale locale;  // A number is written as C writes it.
  // Four chunks fail, one at compiling and three at running, and N is defined all the same.
  Define({DefScript("x = = 1", "bad.lua"), DefScript("error({})", ""), DefScript("error()", ""),
          DefScript("error(2.5)", ""), DefValue("N", 3)});
  // print holds a function, so there is no table to write into; this gives the fifth log line.
  LuaNamespace(L, "print")[{DefScript("x = 1", "")}];
  EXPECT_THAT(TakeLog(), ElementsAre(StartsWith("[string \"bad.lua\"]:1:"), "(error object is a table value)",
                                     "(error object is a nil value)", "2.5", "print is not a table."));
  EXPECT_EQ(Evaluate("N"), "3");
}

}  // namespace
}  // namespace Kiv
