#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Geometry.h"
#include "foundation/XmlNode.h"

// The forms of attribute that descriptions add to those of XmlNode.
namespace Kiv {

/// Reads integers with `separator` between them, as "%d,%d" does, and answers how many there were. White space may
/// come before a number, and anything after the last.
size_t ScanIntegers(const std::string& text, char separator, std::span<int32_t> numbers);

/// "width,height"; empty unless both are there.
std::optional<KivSize> ParseSize(const std::string& text);
/// "left,top,right,bottom", likewise.
std::optional<KivRect> ParseRect(const std::string& text);

/// The attribute's text, which is empty when it is absent.
const std::string& GetAttrText(const XmlNode& element, std::string_view name);

/// An attribute that is absent or malformed leaves its field as it is.
template <class T>
void Override(T& field, const std::optional<T>& attribute) {
  if (attribute) field = *attribute;
}

}  // namespace Kiv
