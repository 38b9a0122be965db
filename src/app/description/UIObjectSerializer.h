#pragma once

#include "foundation/XmlNode.h"

namespace Kiv {

class Application;
class UIObject;

namespace UIObjectSerializer {

/// Gives an object its application, and what any element on the screen can say: its ID, size, margin, anchors, alpha,
/// flags, metadata type and events. Raises nothing and repaints nothing.
void Read(Application& application, const XmlNode& element, UIObject& object);

}  // namespace UIObjectSerializer
}  // namespace Kiv
