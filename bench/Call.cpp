/*
 * Times method calls made from inside a Lua loop, so that entering Lua from C++ is paid once per
 * 10,000 calls. CallFixture first compiles one loop function for each side and then publishes the
 * userdata that the second loop uses; Run only names the function to call. Both sides thus share
 * the same loop and the same path into Lua.
 */
#include "Rows.h"
#include "script/ScriptState.h"
#include "support/Package.h"

// A script calls view:GetPos(), against the same call of a bare C function on a userdata, in the same Lua state.
namespace Kiv::Bench {
namespace {

KIV_ROW(call, 3);

constexpr int kCalls = 10000;

struct Bare {
  int x = 3, y = 4;
};

int BareGetPos(lua_State* L) {
  const auto* bare = static_cast<const Bare*>(luaL_checkudata(L, 1, "Bare"));
  lua_pushinteger(L, bare->x);
  lua_pushinteger(L, bare->y);
  return 2;
}

class CallFixture {
 public:
  CallFixture() {
    app_.Describe(R"(<View pos="3,4" size="50,50"/>)");
    // The local keeps the global lookup out of the loop. The global bare is read only when base
    // runs, so it may be set after this chunk.
    app_.Eval(
        "function ours(n) local v = view; for i = 1, n do v:GetPos() end end "
        "function base(n) local b = bare; for i = 1, n do b:GetPos() end end");
    ScriptState::FromHandle(app_.Engine())->Run([](lua_State* L) {
      new (lua_newuserdata(L, sizeof(Bare))) Bare;
      luaL_newmetatable(L, "Bare");
      lua_newtable(L);
      lua_pushcfunction(L, BareGetPos);
      lua_setfield(L, -2, "GetPos");
      // The method table becomes the metatable's __index, which is how b:GetPos() finds the C
      // function.
      lua_setfield(L, -2, "__index");
      lua_setmetatable(L, -2);
      lua_setglobal(L, "bare");
    });
  }

  void Call(const char* function) {
    ScriptState::FromHandle(app_.Engine())->Run([&](lua_State* L) {
      lua_getglobal(L, function);
      lua_pushinteger(L, kCalls);
      lua_call(L, 1, 0);
    });
  }

 private:
  Testing::TestApp app_;
};

void Run(benchmark::State& state, const char* function) {
  CallFixture fixture;
  for (auto _ : state) fixture.Call(function);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK_CAPTURE(Run, ours, "ours")->Name("call/ours");
BENCHMARK_CAPTURE(Run, base, "base")->Name("call/base");

}  // namespace
}  // namespace Kiv::Bench
