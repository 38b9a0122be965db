#include "script/LuaObject.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/WeakPtr.h"
#include "script/RawAccess.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

constexpr const char* kObjectMark = "__kivobject";
constexpr const char* kFieldsMark = "__kivuserenv";
constexpr const char* kCache = "__kivuserdata";

// Their addresses are keys. In the registry: the values kept by objects, by their keys, with weak values; the
// userdata of objects that keep values or hold others, by the objects' addresses, with weak values; the userdata held
// for native code, by the objects' addresses; and a mark that the sweeper exists. In an object's user value: its kept
// values, the userdata of the objects in its tree that it holds, by their addresses, and the address of the object
// whose userdata holds it.
char kept_values_key;
char keepers_key;
char native_holds_key;
char sweeper_key;
char own_values_key;
char tree_children_key;
char held_by_key;

// What an object's userdata holds.
struct ObjectBlock {
  static inline char tag_anchor;

  KivObject* object = nullptr;  // Counted. Null once finalised.
  const void* tag = &tag_anchor;
  // The classes that it was last accepted as, so that a method call need not look at the metatable.
  std::array<const ScriptClass*, 4> accepted_as{};
};

bool MetatableNames(lua_State* L, int index, const char* class_name) {
  const int top = lua_gettop(L);
  if (!lua_getmetatable(L, index)) return false;
  RawGetField(L, LUA_REGISTRYINDEX, class_name);
  const bool named = lua_rawequal(L, -1, -2) ||
                     (RawGetField(L, -2, "__base") == LUA_TTABLE && RawGetField(L, -1, class_name) == LUA_TBOOLEAN);
  lua_settop(L, top);
  return named;
}

// Checks the object and the key of "__index" and "__newindex". A number as the key becomes its text.
void CheckIndexArguments(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA) RaiseTypeError(L, 1, "userdata");
  if (!lua_tostring(L, 2)) luaL_checkstring(L, 2);
}

// Pushes the field that the key at index 2 names in the table on top of the stack. False when it is nil.
bool PushField(lua_State* L) {
  lua_pushvalue(L, 2);
  return lua_rawget(L, -2) != LUA_TNIL;
}

int ObjectNewIndex(lua_State* L) {
  CheckIndexArguments(L);
  lua_settop(L, 3);
  PushFieldTable(L, 1, kFieldsMark);
  lua_insert(L, 2);
  lua_rawset(L, 2);
  return 0;
}

// Whether the cache holds another userdata for the object than the one at `index`: one made while this one awaited its
// finaliser, which has marks of its own.
bool HasNewerUserdata(lua_State* L, int index, const KivObject& object) {
  const int top = lua_gettop(L);
  const bool newer = lua_getmetatable(L, index) && RawGetField(L, -1, kCache) == LUA_TTABLE &&
                     lua_rawgetp(L, -1, &object) == LUA_TUSERDATA && ToObject(L, -1) == &object &&
                     !lua_rawequal(L, -1, index);
  lua_settop(L, top);
  return newer;
}

int ObjectGc(lua_State* L) {
  ObjectBlock* block = ToBlock<ObjectBlock>(L, 1);
  if (!block || !block->object) return 0;
  // What it kept goes with it, unless the marks are already a newer userdata's.
  if (!HasNewerUserdata(L, 1, *block->object)) block->object->ScriptMarks() = 0;
  std::exchange(block->object, nullptr)->Release();
  return 0;
}

int GetType(lua_State* L) {
  if (!lua_isuserdata(L, 1)) RaiseTypeError(L, 1, "userdata");
  if (!lua_getmetatable(L, 1)) RaiseArgumentError(L, 1, "userdata has no metatable");
  const KivObject* object = ToObject(L, 1);
  if (!object) RaiseArgumentError(L, 1, "expect 'kivobject'");
  lua_pushstring(L, object->GetTypeName());
  return 1;
}

void MakeObjectMetatable(lua_State* L, int metatable) {
  if (HasRawField(L, metatable, kObjectMark)) return;
  const auto set = [&](const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    RawSetField(L, metatable, name);
  };
  if (!HasRawField(L, metatable, "__index")) set("__index", ObjectIndex);
  set("__newindex", ObjectNewIndex);
  set("__gc", ObjectGc);
  set("GetType", GetType);
  lua_pushboolean(L, true);
  RawSetField(L, metatable, kObjectMark);
}

// Pushes the userdata from the cache on top of the stack, if what is there still stands for the object. One that
// awaits its finaliser has left the cache and keeps its own reference until then.
bool PushCached(lua_State* L, KivObject& object) {
  lua_rawgetp(L, -1, &object);
  if (ToObject(L, -1) == &object) return true;
  lua_pop(L, 1);
  return false;
}

// Pushes a new userdata and enters it in the cache on top of the stack.
bool PushNew(lua_State* L, KivObject& object, int metatable) {
  // Lua would not finalise a userdata that is made while it closes.
  if (!ScriptState::From(L)) return false;
  MakeObjectMetatable(L, metatable);
  auto* block = new (lua_newuserdata(L, sizeof(ObjectBlock))) ObjectBlock;
  lua_pushvalue(L, metatable);
  lua_setmetatable(L, -2);
  block->object = RefPtr(&object).Leak();
  object.ScriptMarks() |= kHasUserdata;
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, &object);
  return true;
}

// Pushes the table under `key` in the table at `index`, after making it if there is none, with weak values if asked.
void PushTableAt(lua_State* L, int index, const void* key, bool weak_values = false) {
  index = lua_absindex(L, index);
  if (lua_rawgetp(L, index, key) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  if (weak_values) {
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
  }
  lua_pushvalue(L, -1);
  lua_rawsetp(L, index, key);
}

// Sets the field of the table on top of the stack to nil, if it has one; setting an absent one could allocate.
void ClearField(lua_State* L, const void* key) {
  if (lua_rawgetp(L, -1, key) != LUA_TNIL) {
    lua_pushnil(L);
    lua_rawsetp(L, -3, key);
  }
  lua_pop(L, 1);
}

// Whether native code holds the object beyond its userdata, its tree owner and its holders, or it is busy.
bool HeldBeyondTree(const KivObject& object, int transient) {
  const int32_t known = (object.ScriptMarks() & kHasUserdata ? 1 : 0) + (object.GetTreeOwner() ? 1 : 0) +
                        static_cast<int32_t>(object.GetHolders().size()) + transient;
  return object.IsBusy() || object.GetRefCount() > known;
}

// Whether objects are held beyond their trees, from them up, as one sweep has found.
using HeldFromAbove = std::unordered_map<const KivObject*, bool>;

// Whether the object, or anything that holds it as its tree owner or a holder does, from it up, is held beyond that.
// An object met again on the way leads nowhere new; an answer that rests on one is not noted in `found`.
bool HeldFromBelow(const KivObject& object, int transient, HeldFromAbove* found, std::vector<const KivObject*>& path,
                   bool& cut) {
  if (found) {
    if (const auto known = found->find(&object); known != found->end()) return known->second;
  }
  if (std::ranges::find(path, &object) != path.end()) {
    cut = true;
    return false;
  }
  bool held = HeldBeyondTree(object, transient);
  bool own_cut = false;
  path.push_back(&object);
  if (const KivObject* owner = object.GetTreeOwner(); !held && owner) {
    held = HeldFromBelow(*owner, 0, found, path, own_cut);
  }
  for (size_t i = 0; !held && i < object.GetHolders().size(); ++i) {
    held = HeldFromBelow(*object.GetHolders()[i], 0, found, path, own_cut);
  }
  path.pop_back();
  if (found && (held || !own_cut)) found->emplace(&object, held);
  cut = cut || own_cut;
  return held;
}

// How the object's userdata is to be held: for native code when native code holds the object or one of those that
// hold it as a tree does (the views above it, an animation bound to it, the list whose item it is) beyond that, or
// when one of them is busy; in their userdata when only they hold it; or not at all. With `found`, each is walked once.
uint8_t WantedHolding(const KivObject& object, int transient, HeldFromAbove* found = nullptr) {
  std::vector<const KivObject*> path;
  bool cut = false;
  if (HeldFromBelow(object, transient, found, path, cut)) return kHeldForNative;
  return object.GetTreeOwner() || !object.GetHolders().empty() ? kHeldInTree : 0;
}

uint8_t CurrentHolding(const KivObject& object) { return object.ScriptMarks() & (kHeldForNative | kHeldInTree); }

void ApplyHolding(lua_State* L, int face, KivObject& object, uint8_t wanted);

// Whether the userdata at `face`, held in its holders' userdata, is noted as held by the object's tree owner and
// holders as they are now, and by no other: a view moved straight from one tree to another, or a target rebound from
// one animation to another, is held as before, but by another. A holder whose userdata awaits its finaliser is still
// one; no new userdata is made for it here.
bool HeldByItsHolders(lua_State* L, int face, const KivObject& object) {
  const int top = lua_gettop(L);
  const KivObject* const owner = object.GetTreeOwner();
  const auto& holders = object.GetHolders();
  bool held =
      lua_checkstack(L, 4) && lua_getuservalue(L, face) == LUA_TTABLE && lua_rawgetp(L, -1, &held_by_key) == LUA_TTABLE;
  if (held) {
    const int held_by = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, held_by)) {
      const void* const holder = lua_touserdata(L, -2);
      held = held && (holder == owner || std::ranges::find(holders, holder) != holders.end());
      lua_pop(L, 1);
    }
    const auto noted = [&](const KivObject* holder) {
      const bool is_noted = lua_rawgetp(L, held_by, holder) != LUA_TNIL;
      lua_pop(L, 1);
      return is_noted;
    };
    if (held && owner) held = noted(owner);
    for (size_t i = 0; held && i < holders.size(); ++i) held = noted(holders[i]);
  }
  lua_settop(L, top);
  return held;
}

// Whether the userdata at `face` is to be settled again.
bool Unsettled(lua_State* L, int face, const KivObject& object, uint8_t wanted) {
  return wanted != CurrentHolding(object) || (wanted == kHeldInTree && !HeldByItsHolders(L, face, object));
}

// Holds the userdata at `face` in the userdata of `holder`, which is noted in the fields at `fields`. False when the
// holder has no userdata in this state.
bool HoldIn(lua_State* L, int face, int fields, KivObject& object, KivObject& holder) {
  const int top = lua_gettop(L);
  luaL_checkstack(L, 8, nullptr);
  if (!PushObject(L, &holder)) return false;
  const int holder_face = lua_gettop(L);
  PushFieldTable(L, holder_face, kFieldsMark);
  PushTableAt(L, -1, &tree_children_key);
  lua_pushvalue(L, face);
  lua_rawsetp(L, -2, &object);
  PushTableAt(L, fields, &held_by_key);
  lua_pushboolean(L, true);
  lua_rawsetp(L, -2, &holder);
  // The holder is swept with the others, and its own userdata is held in its turn.
  PushTableAt(L, LUA_REGISTRYINDEX, &keepers_key, true);
  lua_pushvalue(L, holder_face);
  lua_rawsetp(L, -2, &holder);
  holder.ScriptMarks() |= kHoldsTree;
  if (const uint8_t holder_wanted = WantedHolding(holder, 0); Unsettled(L, holder_face, holder, holder_wanted)) {
    ApplyHolding(L, holder_face, holder, holder_wanted);
  }
  lua_settop(L, top);
  return true;
}

// Holds the object's userdata at `face` as wanted, after letting go of it where it was held.
void ApplyHolding(lua_State* L, int face, KivObject& object, uint8_t wanted) {
  face = lua_absindex(L, face);
  const int top = lua_gettop(L);
  luaL_checkstack(L, 8, nullptr);
  PushTableAt(L, LUA_REGISTRYINDEX, &native_holds_key);
  const int holds = lua_gettop(L);
  ClearField(L, &object);
  PushFieldTable(L, face, kFieldsMark);
  const int fields = lua_gettop(L);
  // Holders are named by their addresses, found among the keepers: a view that a script keeps holds nothing above it.
  if (lua_rawgetp(L, fields, &held_by_key) == LUA_TTABLE) {
    const int held_by = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, held_by)) {
      const void* const holder = lua_touserdata(L, -2);
      if (holder && lua_rawgetp(L, LUA_REGISTRYINDEX, &keepers_key) == LUA_TTABLE &&
          lua_rawgetp(L, -1, holder) == LUA_TUSERDATA && ToObject(L, -1) == holder &&
          lua_getuservalue(L, -1) == LUA_TTABLE && lua_rawgetp(L, -1, &tree_children_key) == LUA_TTABLE) {
        ClearField(L, &object);
      }
      lua_settop(L, held_by + 1);
    }
  }
  lua_settop(L, fields);
  ClearField(L, &held_by_key);
  object.ScriptMarks() &= ~(kHeldForNative | kHeldInTree);
  // Marked first, so that holders that hold each other settle once.
  object.ScriptMarks() |= wanted;

  if (wanted == kHeldInTree) {
    // Weak, since a reference held here would count as one beyond them when their own holding is settled; one that
    // goes meanwhile holds nothing.
    std::vector<WeakPtr<KivObject>> holders;
    if (KivObject* const owner = object.GetTreeOwner()) holders.emplace_back(owner);
    for (const KivObject* holder : object.GetHolders()) holders.emplace_back(const_cast<KivObject*>(holder));
    bool held_in_all = true;
    for (const WeakPtr<KivObject>& holder : holders) {
      if (KivObject* const alive = holder.get()) held_in_all = HoldIn(L, face, fields, object, *alive) && held_in_all;
    }
    // A holder that scripts cannot see holds it as native code does.
    if (!held_in_all) {
      wanted = kHeldForNative;
      object.ScriptMarks() = (object.ScriptMarks() & ~kHeldInTree) | kHeldForNative;
    }
  }
  if (wanted == kHeldForNative) {
    lua_pushvalue(L, face);
    lua_rawsetp(L, holds, &object);
  }
  lua_settop(L, top);
}

// At the end of every collection it settles the holding of every userdata that keeps something, for what native code
// did without a binding noticing; then it waits for the next one.
int Sweep(lua_State* L) {
  if (!ScriptState::From(L)) return 0;
  lua_settop(L, 1);
  // The userdata whose finaliser a script called by hand hold nothing any more.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &native_holds_key) == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, 2)) {
      if (const ObjectBlock* block = ToBlock<ObjectBlock>(L, -1); !block || !block->object) {
        lua_pushvalue(L, -2);
        lua_pushnil(L);
        lua_rawset(L, 2);
      }
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 1);
  // Settling one may add to the table being walked, so the walk only notes which.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &keepers_key) == LUA_TTABLE) {
    lua_newtable(L);
    lua_Integer unsettled = 0;
    HeldFromAbove found;
    lua_pushnil(L);
    while (lua_next(L, 2)) {
      if (const ObjectBlock* block = ToBlock<ObjectBlock>(L, -1);
          block && block->object && Unsettled(L, -1, *block->object, WantedHolding(*block->object, 0, &found))) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, 3, ++unsettled);
      }
      lua_pop(L, 1);
    }
    for (lua_Integer i = 1; i <= unsettled; ++i) {
      lua_rawgeti(L, 3, i);
      if (const ObjectBlock* block = ToBlock<ObjectBlock>(L, -1); block && block->object) {
        ApplyHolding(L, -1, *block->object, WantedHolding(*block->object, 0));
      }
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 1);
  lua_getmetatable(L, 1);
  lua_setmetatable(L, 1);
  return 0;
}

void MakeSweeper(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &sweeper_key) != LUA_TNIL) return lua_pop(L, 1);
  lua_pop(L, 1);
  // Nothing refers to it, so it is finalised at the end of each collection.
  lua_newuserdata(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, Protected<Sweep>);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
  lua_pushboolean(L, true);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &sweeper_key);
}

}  // namespace

bool KeepValue(lua_State* L, int keeper, int index, const void* key) {
  keeper = lua_absindex(L, keeper);
  index = lua_absindex(L, index);
  ObjectBlock* block = ToBlock<ObjectBlock>(L, keeper);
  if (!block || !block->object) return false;
  const KivObject* const object = block->object;
  luaL_checkstack(L, 4, nullptr);
  PushTableAt(L, LUA_REGISTRYINDEX, &kept_values_key, true);
  lua_pushvalue(L, index);
  lua_rawsetp(L, -2, key);
  PushTableAt(L, LUA_REGISTRYINDEX, &keepers_key, true);
  lua_pushvalue(L, keeper);
  lua_rawsetp(L, -2, object);
  PushFieldTable(L, keeper, kFieldsMark);
  PushTableAt(L, -1, &own_values_key);
  lua_pushvalue(L, index);
  lua_rawsetp(L, -2, key);
  lua_pop(L, 4);
  MakeSweeper(L);
  // A finaliser that ran meanwhile may have been the userdata's own, called by a script.
  if (block->object) block->object->ScriptMarks() |= kKeepsValues;
  return true;
}

bool PushKeptValue(lua_State* L, const void* key) {
  if (!lua_checkstack(L, 2)) return false;
  const int top = lua_gettop(L);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kept_values_key) == LUA_TTABLE && lua_rawgetp(L, -1, key) != LUA_TNIL) {
    lua_remove(L, -2);
    return true;
  }
  lua_settop(L, top);
  return false;
}

bool HasKeptValue(lua_State* L, const void* key) {
  if (!PushKeptValue(L, key)) return false;
  lua_pop(L, 1);
  return true;
}

void ReleaseKeptValue(lua_State* L, const void* keeper, const void* key) {
  if (!L || !lua_checkstack(L, 4)) return;
  const int top = lua_gettop(L);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kept_values_key) == LUA_TTABLE) ClearField(L, key);
  lua_settop(L, top);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &keepers_key) == LUA_TTABLE && lua_rawgetp(L, -1, keeper) == LUA_TUSERDATA) {
    const ObjectBlock* block = ToBlock<ObjectBlock>(L, -1);
    if (block && block->object == keeper && lua_getuservalue(L, -1) == LUA_TTABLE &&
        lua_rawgetp(L, -1, &own_values_key) == LUA_TTABLE) {
      ClearField(L, key);
    }
  }
  lua_settop(L, top);
}

void SettleHoldingSlow(lua_State* thread, KivObject& object, int transient) {
  const uint8_t wanted = WantedHolding(object, transient);
  if ((wanted == CurrentHolding(object) && wanted != kHeldInTree) || std::uncaught_exceptions() > 0) return;
  RunProtected(thread, [&](lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &keepers_key) != LUA_TTABLE || lua_rawgetp(L, -1, &object) != LUA_TUSERDATA) {
      return;
    }
    if (const ObjectBlock* block = ToBlock<ObjectBlock>(L, -1);
        block && block->object == &object && Unsettled(L, -1, object, wanted)) {
      ApplyHolding(L, -1, object, wanted);
    }
  });
}

bool PushObject(lua_State* L, KivObject* object) {
  if (!object) {
    lua_pushnil(L);
    return true;
  }
  // Any allocation may run finalisers, and they may let go of the object.
  const RefPtr held(object);
  luaL_checkstack(L, 6, nullptr);
  const int metatable = lua_gettop(L) + 1;
  bool pushed = false;
  if (object->GetTypeName() && RawGetField(L, LUA_REGISTRYINDEX, object->GetTypeName()) == LUA_TTABLE) {
    PushWeakTable(L, metatable, kCache);
    pushed = PushCached(L, *object) || PushNew(L, *object, metatable);
  }
  if (pushed) lua_copy(L, -1, metatable);
  lua_settop(L, pushed ? metatable : metatable - 1);
  return pushed;
}

void PushObjectOrNil(lua_State* L, KivObject* object) {
  if (!PushObject(L, object)) lua_pushnil(L);
}

KivObject* ToObject(lua_State* L, int index) {
  const ObjectBlock* block = ToBlock<ObjectBlock>(L, index);
  return block ? block->object : nullptr;
}

KivObject& CheckObjectArg(lua_State* L, int index, const ScriptClass& expected) {
  ObjectBlock* block = ToBlock<ObjectBlock>(L, index);
  if (!block || !block->object) RaiseTypeError(L, index, expected.name);
  auto& accepted = block->accepted_as;
  if (std::ranges::find(accepted, &expected) != accepted.end()) return *block->object;

  // Reading the metatable may run a script's finaliser, and that may finalise this userdata.
  if (!MetatableNames(L, index, expected.name) || !block->object || !expected.is_instance(*block->object)) {
    RaiseTypeError(L, index, expected.name);
  }
  std::shift_right(accepted.begin(), accepted.end(), 1);
  accepted.front() = &expected;
  return *block->object;
}

int ObjectIndex(lua_State* L) { return ObjectIndexWith(L, nullptr); }

int ObjectIndexWith(lua_State* L, const char* extra_class) {
  CheckIndexArguments(L);
  const bool found = (lua_getuservalue(L, 1) == LUA_TTABLE && PushField(L)) ||
                     (extra_class && RawGetField(L, LUA_REGISTRYINDEX, extra_class) == LUA_TTABLE && PushField(L)) ||
                     (lua_getmetatable(L, 1) && PushField(L));
  if (!found) lua_pushnil(L);
  return 1;
}

}  // namespace Kiv
