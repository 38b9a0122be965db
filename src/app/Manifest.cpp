/*
 * Fetches the manifest text out of a package and, as a separate step, turns an element tree into a
 * plain record. Parsing the text in between is left to the caller.
 */
#include "app/Manifest.h"

#include "app/description/Attributes.h"
#include "foundation/FileSystemManager.h"

namespace Kiv {
namespace {

uint64_t ParseVersion(const std::string& text) {
  int32_t numbers[4] = {};
  ScanIntegers(text, '.', numbers);
  uint64_t version = 0;
  // The first number ends up highest, so versions compare as plain integers: 1, 2, 3, 4 give
  // 0x0001000200030004. The cast keeps a number from spilling into its neighbours; 65537 counts as
  // 1.
  for (const int32_t number : numbers) version = version << 16 | static_cast<uint16_t>(number);
  return version;
}

}  // namespace

ManifestRecord ManifestReader::Read(const XmlNode& root) {
  ManifestRecord record;
  if (root.name != "Manifest") return record;
  for (const XmlNode& element : root.children) {
    if (element.name == "Application") {
      if (const std::string* version = element.GetAttribute("version")) record.version = ParseVersion(*version);
    } else if (element.name == "Platform") {
      // Without a usable attribute the record keeps what it had, so a repeated element changes no
      // more than it states.
      record.min_version = element.GetAttrUInt("minver").value_or(record.min_version);
      record.target_version = element.GetAttrUInt("targetver").value_or(record.target_version);
    } else if (element.name == "Permission") {
      // Permissions add up in document order, duplicates included.
      record.permissions.push_back(GetAttrText(element, "value"));
    } else if (element.name == "Signature") {
      record.signature_type = element.GetAttrByte("type").value_or(record.signature_type);
      record.signature_value = element.GetAttrString("value").value_or(record.signature_value);
    }
  }
  return record;
}

std::string LoadManifestText(std::string_view package_path) {
  FileSystemManager file_system;
  file_system.Mount("app:", package_path);
  return file_system.ReadFile("manifest.xml").value_or("");
}

}  // namespace Kiv
