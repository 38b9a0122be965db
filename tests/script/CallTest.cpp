/*
 * Tests how native code looks up, holds and calls script functions. A script hands a function to
 * Keep, which stores it in a static reference, and LuaCaller calls it either directly from the
 * test or through CallKept, which a script can call to nest native and script frames. A failed
 * call shows as false or an empty optional and usually a log line, not as an error in the caller.
 */
#include "ScriptFixture.h"

namespace Kiv {
namespace {

using namespace LuaBinder;
using Testing::TakeLog;

class CallTest : public ScriptFixture {
 protected:
  CallTest() { Define({Def("Keep", Method<&Keep>), Def("CallKept", Method<&CallKept>)}); }
  // The reference is static and would outlast the fixture. This destructor runs before that of the
  // base, so the reference is released while the script state still exists.
  ~CallTest() override { kept = {}; }

  static void Keep(const LuaRef& function) { kept = function; }
  static bool CallKept() { return LuaCaller(kept).Call(); }

  static inline LuaRef kept;
};

TEST_F(CallTest, FindsFunctionsByPath) {
  // The start handler exists only through __index, so lookup has to honour metamethods. The strict
  // table raises an error from its own, which lookup has to catch and log.
  Run("app = {handlers = setmetatable({}, {__index = {start = print}}), n = 1}"
      "strict = setmetatable({}, {__index = function() error('no such', 0) end})");
  for (const char* path : {"print", "app.handlers.start"}) EXPECT_TRUE(LookupScriptFunction(L, path)) << path;
  for (const char* path :
       {"", "missing", "missing.f", "string.missing", "app.n.f", "app.", "string", "app.n", "strict.f"}) {
    EXPECT_FALSE(LookupScriptFunction(L, path)) << path;
  }
  // A path that is there names what it holds, and one that is not names itself whole; an empty one names nothing.
  EXPECT_THAT(TakeLog(),
              ElementsAre("missing is not defined.", "missing.f is not defined.", "string.missing is not defined.",
                          "app.n.f is not defined.", "app. is not defined.", "string is not a function.",
                          "n is not a function.", "no such"));

  // A path comes from a package and stays within the one line, which stays short.
  Run("app['n\\r'] = 1");
  // The line feed is logged as \x0a, 300 characters are cut to 256 and dots, and the last path
  // shows that a bare key is escaped too.
  for (const std::string& path : {std::string("gone\nforged"), std::string(300, 'p'), std::string("app.n\r")}) {
    EXPECT_FALSE(LookupScriptFunction(L, path)) << path;
  }
  EXPECT_THAT(TakeLog(), ElementsAre("gone\\x0aforged is not defined.", std::string(256, 'p') + "... is not defined.",
                                     "n\\x0d is not a function."));
}

TEST_F(CallTest, PassesTypedArgumentsAndConvertsTheResult) {
  Run("Keep(function(box, same, ...) return {box:GetType(), box == same, ...} end)");
  const auto box = MakeRef<Box>();
  // The pointer and the reference to one box arrive as the same script object, so box == same
  // holds. The point and the size spread into two numbers each.
  EXPECT_EQ(LuaCaller(kept).CallForResult(box, *box, KivPoint{1, 2}, KivSize{3, 4}, 5u, false, "a", std::string("b"),
                                          Json("[6]")),
            Json(R"(["Box", true, 1, 2, 3, 4, 5, false, "a", "b", [6]])"));

  Run("Keep(function() end)");
  // A function that returns nothing gives an empty value, which differs from the std::nullopt of a
  // failed call.
  EXPECT_EQ(LuaCaller(kept).CallForResult(), KivData());
}

TEST_F(CallTest, LogsFailures) {
  // Level 0 keeps Lua from putting a position before the message, so the log line is exactly the
  // text passed in.
  Run("Keep(function(fail) if fail then error(fail, 0) end return print end)");
  EXPECT_FALSE(LuaCaller(kept).Call("failed"));
  EXPECT_FALSE(LuaCaller(kept).Call(true));
  EXPECT_EQ(LuaCaller(kept).CallForResult(), std::nullopt);
  // A reference to nil can only be made from a value on a Lua stack, which Run provides.
  state->Run([](lua_State* thread) {
    lua_pushnil(thread);
    kept = LuaRef(thread, -1);
  });
  EXPECT_FALSE(LuaCaller(kept).Call());
  // This call and the one before it leave a single log line between them.
  EXPECT_FALSE(LuaCaller(LuaRef()).Call());
  EXPECT_THAT(TakeLog(), ElementsAre("failed", "(error object is a boolean value)",
                                     HasSubstr("value or table expected, got function"),
                                     "LuaCaller::CallFunction, PushObject fail."));
}

TEST_F(CallTest, AReferenceOutlivesItsCoroutineButNotItsState) {
  // The coroutine stays suspended and is then collected, so the reference must not depend on the
  // thread it was made in.
  Run("coroutine.wrap(function() Keep(function() return 7 end) coroutine.yield() end)() collectgarbage()");
  EXPECT_EQ(LuaCaller(kept).CallForResult(), KivData(7));
  EXPECT_EQ(Evaluate("coroutine.wrap(CallKept)()"), "true");
  // Closing the state empties references that are still held, so a later call fails instead of
  // reaching into a closed state.
  state->Close();
  EXPECT_FALSE(kept);
  EXPECT_FALSE(CallKept());
}

TEST_F(CallTest, AFunctionMayReplaceItselfAndIsThenCollected) {
  // Keep(print) drops the stored reference to the function that is running. The call has to hold
  // the function itself, or the collection could free it together with the box it uses.
  Run("local box = Box() Keep(function() Keep(print) collectgarbage() return box:GetAlpha() end)");
  EXPECT_EQ(LuaCaller(kept).CallForResult(), KivData(255));
  Run("collectgarbage()");
  EXPECT_EQ(Shape::live_count, 0);
}

TEST_F(CallTest, YieldingAcrossNativeCodeIsAnError) {
  Run("Keep(coroutine.yield)");
  // A yield cannot cross the native frame of CallKept. The error ends there as a false result, and
  // the coroutine goes on to return it.
  EXPECT_EQ(Evaluate("coroutine.wrap(CallKept)()"), "false");
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("attempt to yield")));
}

TEST_F(CallTest, EndlessRecursionStopsBeforeTheStackEnds) {
  // CallKept calls itself through native code, so each round uses up real C stack.
  Run("Keep(CallKept) CallKept()");
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("C stack overflow")));

  // Each round goes deep in a coroutine, where Lua's count of the main thread does not see it.
  Run(R"(local function Dive(depth)
           if depth == 0 then return CallKept() end
           string.gsub('a', 'a', function() Dive(depth - 1) end)
         end
         Keep(function() coroutine.wrap(Dive)(16) end)
         CallKept())");
  // Each round nests sixteen gsub callbacks before it enters CallKept again, and this too has to
  // end in one logged error instead of a crash.
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("C stack overflow")));
}

}  // namespace
}  // namespace Kiv
