#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/XmlNode.h"

// Reads XML into a tree of elements. Comments, processing instructions, the declaration and the document type are
// dropped. There is no tree for a document that is malformed or nested deeper than kMaxXmlDepth.
namespace Kiv {

class FileSystemManager;

inline constexpr size_t kMaxXmlDepth = 256;

/// Why a text is no document, and where the parser stopped (both counted from 1).
struct XmlParseError {
  std::string message;
  uint64_t line = 0;
  uint64_t column = 0;
};

std::optional<XmlNode> XmlParseString(std::string_view text, XmlParseError* error = nullptr);

/// Empty also when the file cannot be opened or read.
std::optional<XmlNode> LoadXmlFile(std::string_view path, const FileSystemManager& file_system);

}  // namespace Kiv
