#include "app/description/PartSerializers.h"

#include "app/description/Attributes.h"
#include "app/resources/Font.h"
#include "app/resources/FontSelector.h"
#include "app/view/Texture.h"

namespace Kiv {
namespace {

template <class T, class Description>
RefPtr<T> MakeNamed(const XmlNode& element, Description&& description) {
  RefPtr<T> object = MakeRef<T>(std::forward<Description>(description));
  ObjectSerializer::Read(element, *object);
  return object;
}

TextureRegion ReadRegion(const XmlNode& element) {
  TextureRegion region;
  Override(region.anchors, element.GetAttrByte("anchors"));
  Override(region.source, ParseRect(GetAttrText(element, "source")));
  Override(region.margin, ParseRect(GetAttrText(element, "margin")));
  return region;
}

}  // namespace

void ObjectSerializer::Read(const XmlNode& element, Object& object) {
  if (const std::string* const id = element.GetAttribute("id")) object.SetName(*id);
}

RefPtr<Font> FontSerializer::Create(const XmlNode& element) {
  FontDescription font{.family =
                           FontSelector::SelectFamily(GetAttrText(element, "family"), Graphic::Font::IsInstalled)};
  if (element.GetAttrBool("bold") == true) font.weight = FontDescription::kBoldWeight;
  Override(font.weight, element.GetAttrUInt("weight"));
  Override(font.italic, element.GetAttrBool("italic"));
  Override(font.underline, element.GetAttrBool("underline"));
  Override(font.strike, element.GetAttrBool("strike"));
  Override(font.size, element.GetAttrInt("size"));
  return MakeNamed<Font>(element, std::move(font));
}

RefPtr<Template> TemplateSerializer::Create(const SharedXmlNode& element) {
  const std::string& path = GetAttrText(*element, "value");
  return path.empty() ? MakeNamed<Template>(*element, element) : MakeNamed<Template>(*element, path);
}

RefPtr<Texture> TextureSerializer::Create(const XmlNode& element) {
  Texture::Attributes texture{.source = GetAttrText(element, "value")};
  Override(texture.visible, element.GetAttrBool("visible"));
  Override(texture.color, element.GetAttrHex("color"));
  Override(texture.nine_grid, ParseRect(GetAttrText(element, "ninegrid")));
  for (const XmlNode& child : element.children) {
    if (child.name == "Region") texture.regions.push_back(ReadRegion(child));
  }
  return MakeNamed<Texture>(element, std::move(texture));
}

}  // namespace Kiv
