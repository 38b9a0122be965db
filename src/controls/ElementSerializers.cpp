/*
 * Applies an element's own attributes to a text, image or text box that may already hold values
 * from a template. Text gathers its changes in one Content and sets them together, while the other
 * two set them one by one under an update lock. For most attributes, leaving one out keeps the
 * present value.
 */
#include "controls/ElementSerializers.h"

#include "app/description/Attributes.h"
#include "controls/Image.h"
#include "controls/Text.h"
#include "controls/TextBox.h"

namespace Kiv {

void TextSerializer::Read(Application&, const XmlNode& element, Text& text) {
  Text::Content content = text.GetContent();
  Override(content.text, element.GetAttrString("value"));
  Override(content.font_name, element.GetAttrString("font"));
  Override(content.color, element.GetAttrHex("textcolor"));
  Override(content.format.align, element.GetAttrUInt("align"));
  Override(content.format.multiline, element.GetAttrBool("multiline"));
  Override(content.format.ellipsis, element.GetAttrBool("ellipsis"));
  text.SetContent(std::move(content));

  // A text that a template made with autosize is measured again, unless this element gives it a size.
  const bool measure_again = text.GetAutoSize() && !element.GetAttribute("size");
  // GetAttrBool gives an optional, so a missing "autosize" is not equal to true and does not start
  // the measuring.
  if (measure_again || element.GetAttrBool("autosize") == true) {
    // This comes after SetContent, so that the measuring sees the new text, font and format.
    text.SetAutoSize(false);
    text.SetAutoSize(true);
  }
}

void ImageSerializer::Read(Application&, const XmlNode& element, Image& image) {
  const UpdateLockHolder lock(image, UpdateLockHolder::kDiscard);
  if (const std::string* const source = element.GetAttribute("value")) image.SetSource(*source);
  if (const std::optional<uint32_t> stretch = element.GetAttrUInt("stretch"))
    image.SetStretch(Image::Stretch{*stretch});
  if (const std::optional<bool> auto_size = element.GetAttrBool("autosize")) image.SetAutoSize(*auto_size);
  // Loading comes last, because OnLoadCompleted looks at autosize, which must be set by then. With
  // an empty source this does nothing.
  image.Reload();
}

void TextBoxSerializer::Read(Application&, const XmlNode& element, TextBox& text_box) {
  const UpdateLockHolder lock(text_box, UpdateLockHolder::kDiscard);
  // Set ahead of the value, so that the limit is already in place when the text arrives.
  if (const std::optional<uint32_t> length = element.GetAttrUInt("maxlength")) text_box.SetMaxLength(*length);
  // The font and the value are the element's own, also when it names none, and so replace what a template gave.
  text_box.SetFont(GetAttrText(element, "font"));
  if (const std::optional<uint32_t> color = element.GetAttrHex("textcolor")) text_box.SetTextColor(*color);
  text_box.SetValue(GetAttrText(element, "value"));
  if (const std::optional<bool> read_only = element.GetAttrBool("readonly")) text_box.SetReadOnly(*read_only);
  if (const std::optional<bool> multiline = element.GetAttrBool("multiline")) text_box.SetMultiline(*multiline);
  if (const std::optional<bool> password = element.GetAttrBool("password")) text_box.SetPassword(*password);
}

}  // namespace Kiv
