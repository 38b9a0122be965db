#pragma once

#include "foundation/IFileSystem.h"

namespace Kiv {

/// A folder on disk. Opening a file for writing creates the folders on the way to it.
class LocalFS final : public IFileSystem {
 public:
  /// Null unless `directory` exists.
  static std::unique_ptr<LocalFS> Create(const std::string& directory);

  explicit LocalFS(const std::string& directory);

  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override;

 private:
  std::string root_;  // Ends in '/'.
};

}  // namespace Kiv
