#include "app/description/UIObjectSerializer.h"

#include "app/description/Attributes.h"
#include "app/description/EventSerializer.h"
#include "app/description/PartSerializers.h"
#include "app/view/UIObject.h"

namespace Kiv {

void UIObjectSerializer::Read(Application& application, const XmlNode& element, UIObject& object) {
  ObjectSerializer::Read(element, object);
  object.SetApplication(&application);

  UIObject::Attributes attributes = object.GetAttributes();
  Override(attributes.size, ParseSize(GetAttrText(element, "size")));
  Override(attributes.margin, ParseRect(GetAttrText(element, "margin")));
  Override(attributes.anchors, element.GetAttrByte("anchors"));
  Override(attributes.alpha, element.GetAttrByte("alpha"));
  Override(attributes.visible, element.GetAttrBool("visible"));
  Override(attributes.enabled, element.GetAttrBool("enable"));
  object.SetAttributes(attributes);
  if (const std::string* const type = element.GetAttribute("metadatatype")) object.SetMetadataType(*type);

  for (const XmlNode& child : element.children) {
    if (child.name != "Event") continue;
    EventSerializer::Read(application, child, [&object](std::string_view event_name, const LuaRef& function) {
      object.AddEventListener(event_name, function);
    });
  }
}

}  // namespace Kiv
