#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Kiv::Platform {

/// A whole file, mapped read-only. Other processes may go on reading it.
class MappedFile {
 public:
  static constexpr uint64_t kMaxSize = uint64_t{1} << 31;

  /// Null when the file cannot be opened, is empty or is larger than kMaxSize.
  static std::unique_ptr<MappedFile> Open(const std::string& path);

  virtual ~MappedFile() = default;

  virtual size_t GetSize() const = 0;

  /// Copies a range that lies inside the file. False when the system cannot fetch it, as when a drive was unplugged.
  virtual bool Read(size_t offset, void* buffer, size_t size) const = 0;
};

}  // namespace Kiv::Platform
