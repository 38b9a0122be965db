/*
 * Runs scripts that fail inside CallWithWitness, registered in Lua as "call", and checks that the
 * error arrives at lua_pcall and that each witness on the way added one to the counter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <memory>

extern "C" int CallWithWitness(lua_State* state);

namespace Kiv {
namespace {

TEST(LuaUnwinding, AnErrorRunsTheDestructorsOfNativeFunctionsInAnotherModule) {
  // In the first case the argument check raises the error, with the witness already built, hence
  // 1. The third nests two calls, so two witnesses are alive when the error is raised.
  const struct {
    const char* script;
    const char* error;
    int destroyed;
  } cases[] = {
      {"call(counter, 'not a function')", "(function expected, got string)", 1},
      {"call(counter, function() error('from a script') end)", "from a script", 1},
      {"call(counter, function() call(counter, function() error('nested') end) end)", "nested", 2},
      {"coroutine.wrap(call)(counter, function() error('in a coroutine') end)", "in a coroutine", 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.script);
    int destroyed = 0;
    const std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_State* state = owner.get();
    luaL_openlibs(state);
    lua_register(state, "call", &CallWithWitness);
    lua_pushlightuserdata(state, &destroyed);
    lua_setglobal(state, "counter");

    ASSERT_EQ(luaL_loadstring(state, test.script), LUA_OK);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), LUA_ERRRUN);
    // Lua's error puts the script position before the text, so only the end is compared.
    EXPECT_THAT(lua_tostring(state, -1), testing::EndsWith(test.error));
    EXPECT_EQ(destroyed, test.destroyed);
  }
}

}  // namespace
}  // namespace Kiv
