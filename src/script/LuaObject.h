#pragma once

#include <concepts>
#include <cstdint>
#include <lua.hpp>

#include "foundation/Object.h"

// How a KivObject appears to scripts: as one userdata for each state, which holds a reference to it and has the
// metatable that is registered under its type name. All of this is for code that Lua called.
//
// Scripts can reach a metatable and change it at will, so memory safety never rests on what one says.
namespace Kiv {

/// Pushes the object's userdata, or nil for null. False, with nothing pushed, when its class is not registered in this
/// state or the state is closing.
bool PushObject(lua_State* L, KivObject* object);
/// The same with nil in place of failure.
void PushObjectOrNil(lua_State* L, KivObject* object);

/// The object that the value at `index` stands for. Null for any other value, and for a userdata already finalised.
KivObject* ToObject(lua_State* L, int index);

/// A class that a binding may ask for: its name in scripts, and the test for its C++ type.
struct ScriptClass {
  const char* name;
  bool (*is_instance)(const KivObject&);
};

template <std::derived_from<KivObject> T>
inline constexpr ScriptClass kScriptClass = {
    T::kTypeName, [](const KivObject& object) { return dynamic_cast<const T*>(&object) != nullptr; }};

/// The argument as an object whose metatable is that of the class or lists it in "__base", and whose C++ type agrees.
/// Anything else raises "<class> expected, got <type>". Hold the result before anything can run a script.
KivObject& CheckObjectArg(lua_State* L, int index, const ScriptClass& expected);

template <std::derived_from<KivObject> T>
T& CheckObjectArg(lua_State* L, int index) {
  return static_cast<T&>(CheckObjectArg(L, index, kScriptClass<T>));
}

// What native code keeps for an object, such as the functions that listen to its events, lies in the object's
// userdata, where the collector sees it: a function that names its own object makes no cycle that outlives both. The
// userdata is held for native code while native code holds the object (a view in an application's tree, an animation
// that runs) or the object is busy (a timer that runs). A view in a tree that only scripts hold has its userdata held
// by its parent's, so that the tree keeps it for as long as it lives, and no longer; so has an object in the userdata
// of each of its holders (KivObject::GetHolders), such as the animation bound to it, while none is held beyond that.

/// Keeps the value at `index` under `key`, an address that stays unique while it is kept, in the userdata at `keeper`.
/// False, keeping nothing, when that is no object. For code that Lua called.
bool KeepValue(lua_State* L, int keeper, int index, const void* key);
/// Pushes what is kept under `key`. False, with nothing pushed, when it has gone with the userdata that kept it.
bool PushKeptValue(lua_State* L, const void* key);
bool HasKeptValue(lua_State* L, const void* key);
/// Lets go of what `keeper`, an object's address, keeps under `key`. Safe to call from anywhere: it asks Lua for
/// nothing that allocates.
void ReleaseKeptValue(lua_State* L, const void* keeper, const void* key);

/// The marks of ScriptMarks: whether the object's userdata keeps values or the userdata of the objects in its tree,
/// how it is held, and whether it has one.
inline constexpr uint8_t kKeepsValues = 1;
inline constexpr uint8_t kHoldsTree = 2;
inline constexpr uint8_t kHeldForNative = 4;
inline constexpr uint8_t kHeldInTree = 8;
inline constexpr uint8_t kHasUserdata = 16;

/// Holds the userdata of an object that keeps something as native code now holds the object, with `transient`
/// references of the current call left aside.
void SettleHoldingSlow(lua_State* L, KivObject& object, int transient);

/// Settles the holding of an object's userdata after a call, which is where native code takes up an object that only a
/// script held, or lets go of it; a sweep at the end of each collection does the rest. Bindings keep one for each
/// object that they are given. It notes what decides that holding, as far as the object itself shows it, since a call
/// that leaves that as it was needs nothing settled: a change above the object in its tree is settled where it is made.
class HoldingWatch {
 public:
  explicit HoldingWatch(const KivObject& object) : watched_((object.ScriptMarks() & (kKeepsValues | kHoldsTree)) != 0) {
    if (watched_) Take(object);
  }

  /// After the call.
  void Settle(lua_State* L, KivObject& object, int transient) const {
    if (!(object.ScriptMarks() & (kKeepsValues | kHoldsTree))) return;
    if (watched_ && HoldingWatch(object) == *this) return;
    SettleHoldingSlow(L, object, transient);
  }

  bool operator==(const HoldingWatch&) const = default;

 private:
  void Take(const KivObject& object) {
    references_ = object.GetRefCount();
    owner_ = object.GetTreeOwner();
    busy_ = object.IsBusy();
  }

  bool watched_;
  bool busy_ = false;
  int32_t references_ = 0;
  const KivObject* owner_ = nullptr;
};

/// The "__index" of every class that has none of its own: a field that the script stored on the object, else a field
/// of its metatable.
int ObjectIndex(lua_State* L);

/// For a class's own "__index": ObjectIndex, with the fields of the registered class `extra_class` coming between the
/// script's and the metatable's. The name may be null or unregistered.
int ObjectIndexWith(lua_State* L, const char* extra_class);

}  // namespace Kiv
