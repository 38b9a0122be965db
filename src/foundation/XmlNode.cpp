/*
 * Looks up and converts the attributes of an element tree, and writes such a tree back out as XML.
 * Each typed getter goes through GetAttribute, directly or by way of another getter, so conversion
 * runs only on a value that is there. Writing walks the tree depth first and appends to one
 * string.
 */
#include "foundation/XmlNode.h"

#include <algorithm>

#include "foundation/Strings.h"

namespace Kiv {
namespace {

std::string_view EntityFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\'':
      return "&apos;";
    case '"':
      return "&quot;";
    default:
      return {};
  }
}

void AppendEscaped(std::string_view text, std::string& out) {
  // The output is never scanned again, so the ampersand of an entity just written is not escaped a
  // second time: a<b becomes a&lt;b.
  for (const char& c : text) {
    const std::string_view entity = EntityFor(c);
    out += entity.empty() ? std::string_view(&c, 1) : entity;
  }
}

void AppendNode(const XmlNode& node, std::string& out) {
  // Names go out as they stand; only values and text are escaped.
  out.append("<").append(node.name);
  for (const XmlNode::Attribute& attribute : node.attributes) {
    out.append(" ").append(attribute.name).append("=\"");
    AppendEscaped(attribute.value, out);
    out += '"';
  }
  if (node.text.empty() && node.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  AppendEscaped(node.text, out);
  for (const XmlNode& child : node.children) AppendNode(child, out);
  out.append("</").append(node.name).append(">");
}

}  // namespace

const std::string* XmlNode::GetAttribute(std::string_view attribute_name) const {
  // The result points into this node, so it is good only until the attributes change.
  const auto found = std::ranges::find(attributes, attribute_name, &Attribute::name);
  return found != attributes.end() ? &found->value : nullptr;
}

std::optional<std::string> XmlNode::GetAttrString(std::string_view attribute_name) const {
  const std::string* const value = GetAttribute(attribute_name);
  return value ? std::optional(*value) : std::nullopt;
}

std::optional<int32_t> XmlNode::GetAttrInt(std::string_view attribute_name) const {
  const std::string* const value = GetAttribute(attribute_name);
  return value ? std::optional(ReadInt32(*value)) : std::nullopt;
}

std::optional<uint32_t> XmlNode::GetAttrUInt(std::string_view attribute_name) const {
  const std::string* const value = GetAttribute(attribute_name);
  // Base 0 lets the prefix decide: "10" gives 10, "0x10" gives 16 and "010" gives 8.
  return value ? std::optional(ReadUInt32(*value, 0)) : std::nullopt;
}

std::optional<uint32_t> XmlNode::GetAttrHex(std::string_view attribute_name) const {
  const std::string* const value = GetAttribute(attribute_name);
  return value ? std::optional(ReadUInt32(*value, 16)) : std::nullopt;
}

std::optional<uint8_t> XmlNode::GetAttrByte(std::string_view attribute_name) const {
  const std::optional<uint32_t> value = GetAttrUInt(attribute_name);
  // The limit comes before the cast, which alone would turn 300 into 44 instead of 255.
  return value ? std::optional(static_cast<uint8_t>(std::min(*value, 255u))) : std::nullopt;
}

std::optional<bool> XmlNode::GetAttrBool(std::string_view attribute_name) const {
  const std::string* const value = GetAttribute(attribute_name);
  // The match is exact, so "True" and "1" give an empty result.
  return value && (*value == "true" || *value == "false") ? std::optional(*value == "true") : std::nullopt;
}

std::string XmlToString(const XmlNode& node) {
  std::string text;
  AppendNode(node, text);
  return text;
}

}  // namespace Kiv
