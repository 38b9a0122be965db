#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/IFileSystem.h"
#include "foundation/RefCounted.h"

namespace Kiv {

/// The files of an application: folders and zip archives, each mounted under a prefix such as "app:".
///
/// A path is a prefix followed by a path inside the mount, with either kind of slash. One whose ".." segments lead out
/// of its mount names nothing.
class FileSystemManager final : public RefCounted {
 public:
  /// False when the prefix is taken, or `target` is neither a folder nor a zip archive.
  bool Mount(std::string_view prefix, std::string_view target);
  void Unmount(std::string_view prefix);

  /// Null on failure. A path without a prefix means "app:".
  std::unique_ptr<IFile> OpenFile(std::string_view path, OpenMode mode = OpenMode::kRead) const;

  /// The whole file; empty when it cannot be opened or read.
  std::optional<std::string> ReadFile(std::string_view path) const;

  /// The mount's target, '/' and the rest of `path`. Empty unless `path` starts with a mounted prefix.
  std::string GetNativePath(std::string_view path) const;

 private:
  struct MountRecord {
    std::unique_ptr<IFileSystem> file_system;
    std::string target;
  };

  struct Location {
    const MountRecord& mount;
    std::string rest;
  };

  std::optional<Location> Locate(std::string_view path, std::string_view default_prefix) const;

  std::map<std::string, MountRecord, std::less<>> mounts_;
};

}  // namespace Kiv
