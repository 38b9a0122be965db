#include <string>

#include "bindings/Conventions.h"
#include "bindings/NotificationCenter.h"
#include "bindings/SystemTables.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace Bindings {
namespace {

/// A name that nil leaves empty. Anything else must be a string, or a number, which converts.
struct Name {
  std::string text;
};

}  // namespace
}  // namespace Bindings

template <>
struct LuaValue<Bindings::Name> {
  static Bindings::Name Read(LuaArgs& args) {
    if (!lua_isnil(args.GetState(), args.GetIndex())) return {args.Read<std::string>()};
    args.Next();
    return {};
  }
};

namespace Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::Method;

bool Listen(const Name& event, LuaRef function, lua_State* L) {
  return NotificationCenter::GetInstance().Listen(ApplicationId(L), event.text, std::move(function));
}

bool Unlisten(const Name& event, lua_State* L) {
  // A state that cannot be told apart has added nothing.
  const ScriptState* const state = ScriptState::From(L);
  return !state || NotificationCenter::GetInstance().Unlisten(*state, ApplicationId(L), event.text);
}

bool Notify(const Name& target, const Name& event, const KivData& data) {
  return NotificationCenter::GetInstance().Notify(target.text, event.text, data);
}

}  // namespace

void RegisterNotification(lua_State* L) {
  LuaBinder::LuaNamespace(L, "Notification")[{
      Def("Listen", Method<&Listen>),
      Def("Unlisten", Method<&Unlisten>),
      Def("Notify", Method<&Notify>),
  }];
}

}  // namespace Bindings
}  // namespace Kiv
