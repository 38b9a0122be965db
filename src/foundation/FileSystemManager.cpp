#include "foundation/FileSystemManager.h"

#include <algorithm>

#include "foundation/LocalFS.h"
#include "foundation/Strings.h"
#include "foundation/ZipFS.h"

namespace Kiv {
namespace {

std::unique_ptr<IFileSystem> CreateFileSystem(std::string target) {
  if (target.ends_with(':')) target.pop_back();
  if (auto folder = LocalFS::Create(target)) return folder;
  return ZipFS::Create(target);
}

// Whether a relative path, with either kind of slash, stays inside the folder that it starts from at every step.
bool StaysInside(std::string_view relative_path) {
  // The system would stop reading at a NUL and see other segments than these.
  if (relative_path.find('\0') != std::string_view::npos) return false;
  int depth = 0;
  while (!relative_path.empty()) {
    const std::string_view segment = relative_path.substr(0, relative_path.find_first_of("/\\"));
    relative_path.remove_prefix(std::min(segment.size() + 1, relative_path.size()));
    // Windows drops the dots and spaces at the end of a name, so one made of nothing else never leads down.
    if (!TrimRight(segment, ". ").empty()) {
      ++depth;
    } else if (segment.starts_with("..") && --depth < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool FileSystemManager::Mount(std::string_view prefix, std::string_view target) {
  std::string key = WithForwardSlashes(prefix);
  if (key.empty() || target.empty() || mounts_.contains(key)) return false;
  MountRecord mount{.target = WithForwardSlashes(target)};
  mount.file_system = CreateFileSystem(mount.target);
  if (!mount.file_system) return false;
  mounts_.emplace(std::move(key), std::move(mount));
  return true;
}

void FileSystemManager::Unmount(std::string_view prefix) { mounts_.erase(WithForwardSlashes(prefix)); }

std::unique_ptr<IFile> FileSystemManager::OpenFile(std::string_view path, OpenMode mode) const {
  const std::optional<Location> location = Locate(path, "app:");
  return location && !location->rest.empty() ? location->mount.file_system->Open(location->rest, mode) : nullptr;
}

std::optional<std::string> FileSystemManager::ReadFile(std::string_view path) const {
  const std::unique_ptr<IFile> file = OpenFile(path);
  if (!file) return std::nullopt;
  // The size that an archive claims is not trusted: the content grows as it is really read.
  std::string content;
  char chunk[16 * 1024];
  while (const std::optional<size_t> count = file->Read(chunk, sizeof chunk)) {
    content.append(chunk, *count);
    if (*count < sizeof chunk) return content;
  }
  return std::nullopt;
}

std::string FileSystemManager::GetNativePath(std::string_view path) const {
  const std::optional<Location> location = Locate(path, "");
  return location ? location->mount.target + '/' + location->rest : std::string();
}

std::optional<FileSystemManager::Location> FileSystemManager::Locate(std::string_view path,
                                                                     std::string_view default_prefix) const {
  const size_t prefix_size = path.find(':') + 1;  // 0 without a colon.
  const auto found = mounts_.find(WithForwardSlashes(prefix_size ? path.substr(0, prefix_size) : default_prefix));
  const std::string_view rest = path.substr(prefix_size);
  if (found == mounts_.end() || !StaysInside(rest)) return std::nullopt;
  return Location{found->second, WithForwardSlashes(rest)};
}

}  // namespace Kiv
