#include <algorithm>
#include <charconv>
#include <optional>

#include "foundation/KivDataTextCodec.h"
#include "foundation/Strings.h"
#include "foundation/XmlParser.h"

namespace Kiv {
namespace {

// A sign and a decimal or "0x" number below 2^31, between white space. Without any digit the number is 0.
std::optional<int32_t> ParseXmlInteger(std::string_view text) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const bool hexadecimal = StartsWithIgnoringCase(text, "0x");
  if (hexadecimal) text.remove_prefix(2);
  if (text.empty()) return 0;

  uint32_t magnitude;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, hexadecimal ? 16 : 10);
  if (error != std::errc() || end != text.data() + text.size() || magnitude > INT32_MAX) return std::nullopt;
  return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

KivData ReadText(const std::string& text) {
  if (text.empty()) return {};
  if (const std::optional<int32_t> integer = ParseXmlInteger(text)) return *integer;
  return text;
}

// The first value of a name is the member itself; further ones turn it into an array.
bool AddValue(KivData& member, KivData value) {
  if (member.IsNull()) {
    member = std::move(value);
    return true;
  }
  if (member.GetElementCount() == 0) {
    KivData first = std::move(member);
    member.Clear();
    *member.Element(0) = std::move(first);
  }
  KivData* const element = member.Element(member.GetElementCount());
  if (element) *element = std::move(value);
  return element != nullptr;
}

std::optional<KivData> ReadNode(const XmlNode& node) {
  if (node.attributes.empty() && node.children.empty()) return ReadText(node.text);
  KivData table;
  for (const XmlNode::Attribute& attribute : node.attributes) table.Member(attribute.name) = ReadText(attribute.value);
  for (const XmlNode& child : node.children) {
    std::optional<KivData> value = ReadNode(child);
    if (!value || !AddValue(table.Member(child.name), std::move(*value))) return std::nullopt;
  }
  return table;
}

// How many tables lie inside each other on the deepest path through `value`, itself included.
int CountLevels(const KivData& value) {
  if (!value.IsTable()) return 0;
  int levels = 0;
  for (const KivData& element : value.Elements()) levels = std::max(levels, CountLevels(element));
  for (const auto& [key, member] : value.Members()) levels = std::max(levels, CountLevels(member));
  return levels + 1;
}

XmlNode WriteNode(const std::string& name, const KivData& value) {
  XmlNode node{.name = name, .text = value.GetString()};
  for (const auto& [key, member] : value.Members()) {
    if (key.empty()) continue;
    if (member.GetElementCount() == 0) node.children.push_back(WriteNode(key, member));
    for (const KivData& element : member.Elements()) node.children.push_back(WriteNode(key, element));
  }
  return node;
}

}  // namespace

KivData KivXmlCodec::Read(std::string_view text) {
  KivData document;
  if (const std::optional<XmlNode> root = XmlParseString(text)) {
    if (std::optional<KivData> value = ReadNode(*root)) document.Member(root->name) = std::move(*value);
  }
  // Repeated names make two levels of one element, and a value deeper than its JSON form can hold would be lost
  // from storage.
  return CountLevels(document) <= KivData::kMaxDepth ? std::move(document) : KivData();
}

std::string KivXmlCodec::Write(const KivData& value) {
  if (value.GetElementCount() != 0 || value.GetMemberCount() != 1) return {};
  const auto& [name, root] = *value.Members().begin();
  return name.empty() ? std::string() : XmlToString(WriteNode(name, root));
}

}  // namespace Kiv
