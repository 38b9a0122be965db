#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/CPtr.h"

// Files and folders by their native paths, which are UTF-8.
namespace Kiv::Platform {

using FilePtr = CPtr<std::FILE, std::fclose>;

/// Opens a file with one of fopen's modes; null on failure. A folder never opens.
FilePtr OpenFile(const std::string& path, const char* mode);

bool DirectoryExists(const std::string& path);

/// Whether `path` names something that is not a folder.
bool FileExists(const std::string& path);

/// The size in bytes; empty unless FileExists.
std::optional<int64_t> GetFileSize(const std::string& path);

/// Creates one folder inside an existing one. False on failure, also when it was there already.
bool MakeDirectory(const std::string& path);

}  // namespace Kiv::Platform
