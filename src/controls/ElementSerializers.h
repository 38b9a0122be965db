#pragma once

#include "foundation/XmlNode.h"

// What the elements of this layer add to the attributes of every object, in the form that the ElementRegistry takes.
namespace Kiv {

class Application;
class Image;
class Text;
class TextBox;

namespace TextSerializer {
void Read(Application& application, const XmlNode& element, Text& text);
}

namespace ImageSerializer {
/// Loads the image, so its listeners hear of a file before this returns.
void Read(Application& application, const XmlNode& element, Image& image);
}  // namespace ImageSerializer

namespace TextBoxSerializer {
void Read(Application& application, const XmlNode& element, TextBox& text_box);
}

}  // namespace Kiv
