#include "bindings/GlobalFunctions.h"

#include "app/Application.h"
#include "app/Template.h"
#include "bindings/Conventions.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::Method;

// A view that was made is handed over as the script's alone; one that was not gives no result at all.
void PushMade(LuaArgs& args, const RefPtr<View>& view) {
  if (view) args.Push(view);
}

void CreateView(std::string_view name, LuaArgs& args) {
  PushMade(args, CheckApplication(args.GetState()).CreateRootView(name, false));
}

void CreateRootView(std::string_view name, LuaArgs& args) {
  PushMade(args, CheckApplication(args.GetState()).CreateRootView(name, true));
}

bool DestroyRootView(View& view, lua_State* L) { return CheckApplication(L).DestroyRootView(&view); }

View* GetRootView(std::string_view name, lua_State* L) { return CheckApplication(L).GetRootView(name); }

Template* GetTemplate(std::string_view name, lua_State* L) { return CheckApplication(L).GetTemplate(name); }

void Exit(lua_State* L) { CheckApplication(L).Exit(); }

}  // namespace

void RegisterGlobalFunctions(lua_State* L) {
  LuaBinder::LuaNamespace(L)[{
      Def("DestroyRootView", Method<&DestroyRootView>),
      Def("CreateRootView", Method<&CreateRootView>),
      Def("CreateView", Method<&CreateView>),
      Def("GetRootView", Method<&GetRootView>),
      Def("GetTemplate", Method<&GetTemplate>),
      Def("Exit", Method<&Exit>),
  }];
}

}  // namespace Kiv::Bindings
