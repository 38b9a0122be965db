#pragma once

#include "app/Template.h"
#include "foundation/RefPtr.h"
#include "foundation/XmlNode.h"

// The readers of the elements that stand for no object on the screen. None of them runs a script.
namespace Kiv {

class Font;
class Texture;

namespace ObjectSerializer {
/// Takes the object's name from "id", when that is there.
void Read(const XmlNode& element, Object& object);
}  // namespace ObjectSerializer

namespace FontSerializer {
RefPtr<Font> Create(const XmlNode& element);
}

namespace TemplateSerializer {
/// A template of the file that "value" names, or without one, of the element itself.
RefPtr<Template> Create(const SharedXmlNode& element);
}  // namespace TemplateSerializer

namespace TextureSerializer {
/// With the regions that the element's "Region" children describe.
RefPtr<Texture> Create(const XmlNode& element);
}  // namespace TextureSerializer

}  // namespace Kiv
