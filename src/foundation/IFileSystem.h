#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Kiv {

/// As fopen's "rb", "wb", "ab", "rb+", "wb+" and "ab+".
enum class OpenMode { kRead, kWrite, kAppend, kReadUpdate, kWriteUpdate, kAppendUpdate };

enum class SeekOrigin { kStart, kCurrent, kEnd };

/// An open file, closed when it is destroyed. It does not depend on the file system that it came from.
class IFile {
 public:
  virtual ~IFile() = default;

  /// The number of bytes read, which is less than `size` only at the end of the file; empty on failure.
  virtual std::optional<size_t> Read(void* buffer, size_t size) = 0;
  /// The number of bytes written.
  virtual size_t Write(const void* buffer, size_t size) = 0;
  virtual int64_t Tell() const = 0;
  virtual bool Seek(int64_t offset, SeekOrigin origin) = 0;
  /// True at the latest after a read has come up short.
  virtual bool Eof() const = 0;
};

/// What can be mounted: a folder or an archive.
class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  /// `path` is relative and has '/' for a separator. Null on failure.
  virtual std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) = 0;
};

}  // namespace Kiv
