#pragma once

#include <concepts>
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

/// The "__index" of every class that has none of its own: a field that the script stored on the object, else a field
/// of its metatable.
int ObjectIndex(lua_State* L);

/// For a class's own "__index": ObjectIndex, with the fields of the registered class `extra_class` coming between the
/// script's and the metatable's. The name may be null or unregistered.
int ObjectIndexWith(lua_State* L, const char* extra_class);

}  // namespace Kiv
