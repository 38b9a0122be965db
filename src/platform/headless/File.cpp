#include "platform/File.h"

#include <sys/stat.h>

namespace Kiv::Platform {

FilePtr OpenFile(const std::string& path, const char* mode) {
  return FilePtr(DirectoryExists(path) ? nullptr : std::fopen(path.c_str(), mode));
}

bool DirectoryExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::optional<int64_t> GetFileSize(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return std::nullopt;
  return status.st_size;
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

}  // namespace Kiv::Platform
