// A Lua module in a library of its own, so that an error crosses three modules: Lua raises it, this one is unwound,
// and the test program sees the result.

#include <lauxlib.h>
#include <lua.h>

namespace {

/// Counts its own destruction.
class Witness {
 public:
  explicit Witness(int& destroyed) : destroyed_(destroyed) {}
  ~Witness() { ++destroyed_; }

 private:
  int& destroyed_;
};

}  // namespace

/// Takes a pointer to a counter and a function, and calls the function while a local with a destructor is alive.
extern "C" int CallWithWitness(lua_State* state) {
  const Witness witness(*static_cast<int*>(lua_touserdata(state, 1)));
  luaL_checktype(state, 2, LUA_TFUNCTION);
  lua_call(state, 0, 0);
  return 0;
}
