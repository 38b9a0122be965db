#pragma once

#include "foundation/IFileSystem.h"

struct zip;

namespace Kiv {

/// A zip archive, mapped into memory once. Entry names match exactly. Every entry opens in every mode, but none can be
/// written.
class ZipFS final : public IFileSystem {
 public:
  /// Null unless `archive_path` is a zip archive of at most 2 GiB.
  static std::unique_ptr<ZipFS> Create(const std::string& archive_path);

  explicit ZipFS(std::shared_ptr<zip> archive) : archive_(std::move(archive)) {}

  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override;

 private:
  std::shared_ptr<zip> archive_;  // Shared with the open entries.
};

}  // namespace Kiv
