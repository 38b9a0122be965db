#include "app/description/EventSerializer.h"

#include "app/Application.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

namespace Kiv {

void EventSerializer::Read(Application& application, const XmlNode& element, const Binder& bind) {
  for (const XmlNode& event : element.children) {
    const std::string* const path = event.GetAttribute("value");
    if (!path) continue;
    if (const LuaRef function = LookupScriptFunction(application.GetScriptEngine()->GetLuaState(), *path)) {
      bind(event.name, function);
    }
  }
}

}  // namespace Kiv
