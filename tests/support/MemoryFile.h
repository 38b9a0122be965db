/*
 * Reads from a string in memory through one position, which Read advances and Seek sets, and which
 * stays between 0 and the content's length.
 */
#pragma once

#include <array>
#include <string>

#include "foundation/IFileSystem.h"

namespace Kiv::Testing {

/// A file to read from, whose content is a string.
class MemoryFile final : public IFile {
 public:
  explicit MemoryFile(std::string content) : content_(std::move(content)) {}

  std::optional<size_t> Read(void* buffer, size_t size) override {
    // The copy stops at the end of the content, so a read there yields 0 and not an empty
    // optional.
    const size_t count = content_.copy(static_cast<char*>(buffer), size, position_);
    position_ += count;
    return count;
  }

  size_t Write(const void*, size_t) override { return 0; }

  int64_t Tell() const override { return static_cast<int64_t>(position_); }

  bool Seek(int64_t offset, SeekOrigin origin) override {
    // The origin picks the base: start, position or end. A target below 0 wraps to a huge unsigned
    // number, so one comparison refuses both sides.
    const uint64_t target = offset + std::array{size_t{0}, position_, content_.size()}[static_cast<size_t>(origin)];
    if (target > content_.size()) return false;
    position_ = static_cast<size_t>(target);
    return true;
  }

  bool Eof() const override { return position_ == content_.size(); }

 private:
  std::string content_;
  size_t position_ = 0;
};

}  // namespace Kiv::Testing
