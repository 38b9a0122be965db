#pragma once

#include <concepts>
#include <lua.hpp>
#include <string_view>

#include "app/view/Controller.h"
#include "app/view/View.h"
#include "script/LuaBinder.h"
#include "script/LuaMethod.h"
#include "script/LuaValue.h"

// What every script class and table shares: the running application, controller receivers, and the way a view
// offers its controller's methods.
namespace Kiv {

class Application;

namespace Bindings {

/// The application that runs in this state. A host's own state has none, which is a script error: a function that
/// needs one must never go on without it. The global "__APP" is only set for scripts, never read.
Application& CheckApplication(lua_State* L);

/// The ID of the application that runs in this state, whole, however long, under which it stores values and hears
/// notifications. A host's own state runs none and has the empty ID, as an application without one has. A state whose
/// application has gone, as while it closes, has none: that is the script error of CheckApplication.
std::string_view ApplicationId(lua_State* L);

/// The controller of the view at `index`, when it is of the class `expected` (for a CheckBox method, a view whose
/// controller is a "CheckBox"). Anything else raises "<class> expected, got <the Lua type>".
Controller& CheckControllerArg(lua_State* L, int index, const ScriptClass& expected);

/// The "__index" of the class "View": the fields that a script stored on the view, then the methods of its
/// controller's script class, if it has one, then those of "View". Looking the controller up on every access means a
/// view has its controller's methods however it reached the script, and nothing is attached to it.
int ViewIndex(lua_State* L);

}  // namespace Bindings

/// A controller argument is its view's userdata.
template <class T>
requires std::derived_from<T, Controller>
struct ObjectArg<T> {
  static T& Check(lua_State* L, int index) {
    return static_cast<T&>(Bindings::CheckControllerArg(L, index, kScriptClass<T>));
  }
};

}  // namespace Kiv
