#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlNode.h"

namespace Kiv {

/// What a package says about itself in "manifest.xml".
struct ManifestRecord {
  /// Four numbers of 16 bits each, the first in the highest bits.
  uint64_t version = 0;
  /// The lowest platform version that the package runs on.
  uint32_t min_version = 0;
  /// The platform version that the package was made for.
  uint32_t target_version = 0;
  std::vector<std::string> permissions;
  uint8_t signature_type = 0;
  std::string signature_value;
};

namespace ManifestReader {

/// The record stays empty unless `root` is a "Manifest" element. Later elements overwrite what earlier ones said.
ManifestRecord Read(const XmlNode& root);

}  // namespace ManifestReader

/// The text of the manifest of the package at a native path, or the empty text.
std::string LoadManifestText(std::string_view package_path);

}  // namespace Kiv
