#include "script/ScriptState.h"

#include <new>
#include <utility>

#include "foundation/Export.h"
#include "foundation/HostCallbackSlot.h"
#include "platform/Stack.h"
#include "script/RawAccess.h"

namespace Kiv {
namespace {

// Their addresses are keys in the registry. The first entry is a StateBlock, or false once the ScriptState has let go.
// The second is a userdata whose finaliser tells us that a host is closing its own state.
char state_key;
char close_watch_key;

// Scripts reach the registry through the debug library, so a pointer there is known by the userdata that holds it: a
// script can neither write into one nor make one. They can keep one and put it back, and call its finaliser.
struct StateBlock {
  static inline char tag_anchor;

  WeakPtr<ScriptState> state;
  const void* tag = &tag_anchor;
};

// The close watch of a host's own state, which owns a reference to its ScriptState.
struct WatchBlock {
  static inline char tag_anchor;

  ScriptState* state = nullptr;
  const void* tag = &tag_anchor;
};

int ForgetState(lua_State* L) {
  if (StateBlock* block = ToBlock<StateBlock>(L, 1)) block->state = nullptr;
  return 0;
}

constexpr luaL_Reg kLibraries[] = {
    {"_G", luaopen_base},       {"coroutine", luaopen_coroutine}, {"table", luaopen_table}, {"os", luaopen_os},
    {"string", luaopen_string}, {"math", luaopen_math},           {"utf8", luaopen_utf8},   {"debug", luaopen_debug},
};

void EnterInRegistry(lua_State* L, ScriptState* state) {
  new (lua_newuserdata(L, sizeof(StateBlock))) StateBlock{state};
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, ForgetState);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &state_key);
}

lua_State* GetMainThread(lua_State* thread) {
  lua_rawgeti(thread, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main_thread = lua_tothread(thread, -1);
  lua_pop(thread, 1);
  return main_thread;
}

// Calls `function` with one pointer, leaves the stack as it was and logs an error.
bool CallProtected(lua_State* L, lua_CFunction function, void* argument) {
  // Lua counts nested calls for each coroutine, so it cannot see recursion that keeps returning to the main thread.
  if (Platform::IsStackLow() || !lua_checkstack(L, 2)) {
    InvokeHostCallback("C stack overflow");
    return false;
  }
  lua_pushcfunction(L, function);
  lua_pushlightuserdata(L, argument);
  if (lua_pcall(L, 1, 0, 0) == LUA_OK) return true;
  LogAndPopError(L);
  return false;
}

}  // namespace

ScriptState::ScriptState(WeakPtr<KivObject> owner) : KivScriptEngine{luaL_newstate()}, owner_(std::move(owner)) {
  const bool opened = Run([this](lua_State* thread) {
    EnterInRegistry(thread, this);
    for (const luaL_Reg& library : kLibraries) {
      luaL_requiref(thread, library.name, library.func, 1);
      lua_pop(thread, 1);
    }
  });
  if (!opened && L) lua_close(std::exchange(L, nullptr));
}

ScriptState::ScriptState(Borrowed, lua_State* main_thread) : KivScriptEngine{main_thread}, borrowed_(true) {}

ScriptState::~ScriptState() {
  Close();
  // Still open, it is running a script that a host or a module called by itself. Nothing tells us when that returns, so
  // the Lua state is abandoned rather than freed under it.
  if (L) Detach();
}

ScriptState* ScriptState::From(lua_State* thread) {
  if (!thread || !lua_checkstack(thread, 1)) return nullptr;
  const bool known = lua_rawgetp(thread, LUA_REGISTRYINDEX, &state_key) != LUA_TNIL;
  const StateBlock* block = ToBlock<StateBlock>(thread, -1);
  ScriptState* state = block ? block->state.get() : nullptr;
  lua_pop(thread, 1);
  // One that has let go of its Lua state may still be alive.
  if (state && !state->L) state = nullptr;
  if (!known) CallProtected(GetMainThread(thread), Protected<Borrow>, &state);
  return state;
}

int ScriptState::Borrow(lua_State* main_thread) {
  auto* watch = new (lua_newuserdata(main_thread, sizeof(WatchBlock))) WatchBlock;
  lua_createtable(main_thread, 0, 1);
  lua_pushcfunction(main_thread, GiveBack);
  lua_setfield(main_thread, -2, "__gc");
  lua_setmetatable(main_thread, -2);
  lua_rawsetp(main_thread, LUA_REGISTRYINDEX, &close_watch_key);

  watch->state = new ScriptState(Borrowed{}, main_thread);
  EnterInRegistry(main_thread, watch->state);
  *static_cast<ScriptState**>(lua_touserdata(main_thread, 1)) = watch->state;
  return 0;
}

// Scripts can reach this finaliser through the watch's metatable, and call it with any value.
int ScriptState::GiveBack(lua_State* main_thread) {
  WatchBlock* watch = ToBlock<WatchBlock>(main_thread, 1);
  if (!watch) return 0;
  if (const auto state = RefPtr<ScriptState>::Adopt(std::exchange(watch->state, nullptr))) state->Detach();
  return 0;
}

void ScriptState::SetHook(lua_Hook hook, int mask) {
  if (L) lua_sethook(L, hook, mask, 0);
}

namespace {

struct Job {
  static int Start(lua_State* thread) {
    const Job job = *static_cast<Job*>(lua_touserdata(thread, 1));
    lua_pop(thread, 1);
    job.call(thread, job.body);
    return 0;
  }

  void (*call)(lua_State*, const void*);
  const void* body;
};

}  // namespace

bool ScriptState::RunErased(ErasedBody call, const void* body) {
  if (!L) return false;
  Job job{call, body};

  // The host may end the application under the script, which has to be able to finish in it.
  const RefPtr self(this);
  const RefPtr owner = owner_.Lock();
  ++run_depth_;
  const bool succeeded = Guarded([&] { return CallProtected(L, Protected<Job::Start>, &job); });
  --run_depth_;
  if (close_requested_) Close();
  return succeeded;
}

bool ScriptState::IsRunning() const {
  lua_Debug frame;
  return run_depth_ > 0 || lua_getstack(L, 0, &frame);
}

void ScriptState::Close() {
  if (!L || borrowed_) return;
  close_requested_ = true;
  if (IsRunning()) return;
  // An action or a finaliser may let go of the owner.
  const RefPtr self(this);
  lua_close(Detach());
}

lua_State* ScriptState::Detach() {
  // Counting as a run keeps an action that runs a script from closing the state under the others.
  ++run_depth_;
  while (!close_actions_.empty()) {
    for (const auto& action : std::exchange(close_actions_, {})) Guarded(action);
  }
  --run_depth_;

  if (lua_checkstack(L, 1)) {
    lua_pushboolean(L, false);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &state_key);
  }
  return std::exchange(L, nullptr);
}

}  // namespace Kiv
