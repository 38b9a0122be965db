/*
 * Prefixes relative paths with the root, opens them as C streams and wraps each in an IFile that
 * owns the stream, where position and end-of-file state live.
 */
#include "foundation/LocalFS.h"

#include <array>
#include <utility>

#include "platform/File.h"

namespace Kiv {
namespace {

// In the order of OpenMode, whose value is the index: kReadUpdate is 3 and gives "rb+".
constexpr std::array kModeStrings = {"rb", "wb", "ab", "rb+", "wb+", "ab+"};
constexpr std::array kSeekOrigins = {SEEK_SET, SEEK_CUR, SEEK_END};

class LocalFile final : public IFile {
 public:
  explicit LocalFile(Platform::FilePtr file) : file_(std::move(file)) {}

  std::optional<size_t> Read(void* buffer, size_t size) override {
    const size_t count = std::fread(buffer, 1, size, file_.get());
    // A short count is a result only at the end of the file: 3 of 10 bytes there give 3, otherwise
    // empty.
    return count == size || Eof() ? std::optional(count) : std::nullopt;
  }

  size_t Write(const void* buffer, size_t size) override { return std::fwrite(buffer, 1, size, file_.get()); }

  int64_t Tell() const override { return std::ftell(file_.get()); }

  bool Seek(int64_t offset, SeekOrigin origin) override {
    // Where long has 32 bits, an offset of 2^31 fails here instead of being truncated.
    return std::in_range<long>(offset) &&
           std::fseek(file_.get(), static_cast<long>(offset), kSeekOrigins[static_cast<size_t>(origin)]) == 0;
  }

  bool Eof() const override { return std::feof(file_.get()) != 0; }

 private:
  Platform::FilePtr file_;
};

}  // namespace

std::unique_ptr<LocalFS> LocalFS::Create(const std::string& directory) {
  return Platform::DirectoryExists(directory) ? std::make_unique<LocalFS>(directory) : nullptr;
}

LocalFS::LocalFS(const std::string& directory) : root_(directory.ends_with('/') ? directory : directory + '/') {}

std::unique_ptr<IFile> LocalFS::Open(const std::string& path, OpenMode mode) {
  const auto open = [&] { return Platform::OpenFile(root_ + path, kModeStrings[static_cast<size_t>(mode)]); };
  Platform::FilePtr file = open();
  if (!file && mode != OpenMode::kRead && mode != OpenMode::kReadUpdate) {
    // Parents come first: "a/b/c.txt" makes "a/", then "a/b/". Results are ignored, as the second
    // open decides.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      Platform::MakeDirectory(root_ + path.substr(0, slash + 1));
    }
    file = open();
  }
  return file ? std::make_unique<LocalFile>(std::move(file)) : nullptr;
}

}  // namespace Kiv
