#pragma once

#include <functional>
#include <string_view>

#include "foundation/XmlNode.h"

namespace Kiv {

class Application;
class LuaRef;

namespace EventSerializer {

using Binder = std::function<void(std::string_view event_name, const LuaRef& function)>;

/// Calls `bind` for each child of an "Event" element whose "value" is the path of a function that exists now.
void Read(Application& application, const XmlNode& element, const Binder& bind);

}  // namespace EventSerializer
}  // namespace Kiv
