#include "bindings/Conventions.h"

#include "app/Application.h"
#include "script/LuaErrors.h"
#include "script/LuaObject.h"

namespace Kiv::Bindings {

Application& CheckApplication(lua_State* L) {
  Application* const application = Application::From(L);
  if (!application) luaL_error(L, "no application runs in this state");
  return *application;
}

std::string_view ApplicationId(lua_State* L) {
  const Application* const application = Application::From(L);
  return application ? std::string_view(application->GetName()) : std::string_view();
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
