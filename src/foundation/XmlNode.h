#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kiv {

/// An XML element with everything inside it. It is a plain value: a copy is a deep copy, and a tree is edited through
/// its containers.
struct XmlNode {
  struct Attribute {
    std::string name;
    std::string value;
  };

  /// The value of the first attribute of that name, or null.
  const std::string* GetAttribute(std::string_view attribute_name) const;

  // Each of these is empty when the attribute is absent.
  std::optional<std::string> GetAttrString(std::string_view attribute_name) const;
  /// The decimal number at the start of the value, or 0.
  std::optional<int32_t> GetAttrInt(std::string_view attribute_name) const;
  /// Decimal, hexadecimal after "0x" or octal after "0".
  std::optional<uint32_t> GetAttrUInt(std::string_view attribute_name) const;
  std::optional<uint32_t> GetAttrHex(std::string_view attribute_name) const;
  /// As GetAttrUInt, but at most 255.
  std::optional<uint8_t> GetAttrByte(std::string_view attribute_name) const;
  /// Empty also for anything but "true" and "false".
  std::optional<bool> GetAttrBool(std::string_view attribute_name) const;

  std::string name;
  /// The runs of text between the tags, each trimmed, joined without a separator.
  std::string text;
  /// In document order. The parser leaves out those whose value is empty.
  std::vector<Attribute> attributes;
  std::vector<XmlNode> children;
};

/// The element on one line, without a declaration. Its text comes before its children.
std::string XmlToString(const XmlNode& node);

}  // namespace Kiv
