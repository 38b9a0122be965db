#include "bindings/Conventions.h"

#include "app/Application.h"
#include "script/LuaErrors.h"
#include "script/LuaObject.h"
#include "script/ScriptState.h"

namespace Kiv::Bindings {

Application& CheckApplication(lua_State* L) {
  Application* const application = Application::From(L);
  if (!application) luaL_error(L, "no application runs in this state");
  return *application;
}

// An application's state acts for no other once its application has gone, as it has while the state closes and
// finalisers run: they would otherwise write into the table of the applications without an ID.
std::string_view ApplicationId(lua_State* L) {
  const ScriptState* const state = ScriptState::From(L);
  if (state && state->IsHostsOwn()) return {};
  return CheckApplication(L).GetName();
}

Controller& CheckControllerArg(lua_State* L, int index, const ScriptClass& expected) {
  if (lua_type(L, index) != LUA_TUSERDATA) RaiseTypeError(L, index, expected.name);
  Controller* const controller = CheckObjectArg<View>(L, index).GetController();
  if (!controller || !controller->IsType(expected.name) || !expected.is_instance(*controller)) {
    RaiseTypeError(L, index, expected.name);
  }
  return *controller;
}

int ViewIndex(lua_State* L) {
  const View* const view = ObjectCast<View>(ToObject(L, 1));
  const Controller* const controller = view ? view->GetController() : nullptr;
  return ObjectIndexWith(L, controller ? controller->GetTypeName() : nullptr);
}

}  // namespace Kiv::Bindings
