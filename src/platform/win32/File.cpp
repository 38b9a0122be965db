#include "platform/File.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace Kiv::Platform {
namespace {

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(utf8_to_wide(path).c_str()); }

}  // namespace

FilePtr OpenFile(const std::string& path, const char* mode) {
  return FilePtr(_wfopen(utf8_to_wide(path).c_str(), utf8_to_wide(mode).c_str()));
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<int64_t> GetFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf8_to_wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return int64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

bool MakeDirectory(const std::string& path) { return CreateDirectoryW(utf8_to_wide(path).c_str(), nullptr); }

}  // namespace Kiv::Platform
