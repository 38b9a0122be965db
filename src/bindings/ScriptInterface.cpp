#include "bindings/ScriptInterface.h"

#include <utility>

#include "app/Application.h"
#include "app/view/View.h"
#include "bindings/ClassBindings.h"
#include "bindings/GlobalFunctions.h"
#include "controls/Image.h"
#include "controls/Text.h"
#include "script/LuaBinder.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

using Describe = void (*)(const LuaBinder::ClassScope&);

// In the order of registration, which scripts can observe through what a name already held.
constexpr std::pair<const char*, Describe> kClasses[] = {
    {View::kTypeName, &Bindings::DescribeView},
    {Text::kTypeName, &Bindings::DescribeText},
    {Image::kTypeName, &Bindings::DescribeImage},
};

}  // namespace

void InstallScriptInterface(Application& application) {
  lua_State* const L = application.GetScriptEngine()->GetLuaState();
  LuaBinder::SetGlobalPointer(L, "__APP", &application);
  Bindings::RegisterGlobalFunctions(L);
  for (const auto& [name, describe] : kClasses) LuaBinder::RegisterClassMetatable(L, name, describe);
  Bindings::RegisterPlatform(L);
}

}  // namespace Kiv
