/*
 * Opens a zip archive through libzip and hands out its entries as read-only files. libzip fetches
 * the archive's bytes by calling back into ArchiveSource, which copies them from the mapped file.
 * Each ZipFile decompresses its own entry and shares ownership of the archive, so it stays usable
 * after the ZipFS that opened it is gone. The mapped file lives until the last of these owners
 * lets go.
 */
#include "foundation/ZipFS.h"

#include <zip.h>

#include <algorithm>
#include <array>

#include "platform/CPtr.h"
#include "platform/MappedFile.h"

namespace Kiv {
namespace {

// Feeds libzip from a mapped file. Its own buffer source would not survive a page that cannot be read.
class ArchiveSource {
 public:
  explicit ArchiveSource(std::unique_ptr<Platform::MappedFile> file) : file_(std::move(file)) {}

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ArchiveSource*>(self)->Run(command, data, length);
  }

 private:
  zip_int64_t Run(zip_source_cmd_t command, void* data, zip_uint64_t length) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      case ZIP_SOURCE_OPEN:
        position_ = 0;
        return 0;
      case ZIP_SOURCE_READ:
        // Seek keeps the position within the file, so the subtraction cannot wrap. A read at the
        // end is cut to 0 bytes, which tells libzip that the data is over.
        return Read(data, static_cast<size_t>(std::min<zip_uint64_t>(length, file_->GetSize() - position_)));
      case ZIP_SOURCE_SEEK:
        return Seek(zip_source_seek_compute_offset(position_, file_->GetSize(), data, length, &error_));
      case ZIP_SOURCE_TELL:
        return position_;
      case ZIP_SOURCE_STAT:
        return Describe(*static_cast<zip_stat_t*>(data));
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        // The reader belongs to the shared pointer made in ZipFS::Create, so there is nothing to
        // free here.
        return 0;
      default:
        return Fail(ZIP_ER_OPNOTSUPP);
    }
  }

  zip_int64_t Read(void* buffer, size_t size) {
    if (!file_->Read(position_, buffer, size)) return Fail(ZIP_ER_READ);
    position_ += size;
    return size;
  }

  zip_int64_t Seek(zip_int64_t position) {
    // The offset helper answers -1 for a target outside the file and has already put the reason in
    // error_.
    if (position < 0) return -1;
    position_ = static_cast<size_t>(position);
    return 0;
  }

  zip_int64_t Describe(zip_stat_t& status) const {
    status.size = file_->GetSize();
    status.valid |= ZIP_STAT_SIZE;
    return sizeof status;
  }

  zip_int64_t Fail(int code) {
    zip_error_set(&error_, code, 0);
    return -1;
  }

  std::unique_ptr<Platform::MappedFile> file_;
  size_t position_ = 0;
  zip_error_t error_{};
};

class ZipFile final : public IFile {
 public:
  ZipFile(std::shared_ptr<zip> archive, zip_uint64_t index, int64_t size)
      : archive_(std::move(archive)), index_(index), size_(size) {}

  bool Rewind() {
    // Opening the entry again is what brings the stream back to its first byte. Until this has
    // succeeded once, Read has no stream to take bytes from.
    entry_.reset(zip_fopen_index(archive_.get(), index_, 0));
    position_ = 0;
    return entry_ != nullptr;
  }

  std::optional<size_t> Read(void* buffer, size_t size) override {
    // The request is cut to what is left: with 10 bytes in the entry, two reads of 6 return 6 and
    // then 4. After this cut, a short count from libzip can only mean failure.
    const auto count = static_cast<size_t>(std::min<uint64_t>(size, size_ - position_));
    if (count == 0) return 0;
    if (!entry_ || zip_fread(entry_.get(), buffer, count) != static_cast<zip_int64_t>(count)) return std::nullopt;
    position_ += count;
    // The checksum is compared only when a read goes past the end.
    char beyond;
    // A sound entry gives 0 here and a wrong checksum gives -1, so damage shows up as a failure of
    // the read that reaches the end.
    if (Eof() && zip_fread(entry_.get(), &beyond, 1) != 0) return std::nullopt;
    return count;
  }

  size_t Write(const void*, size_t) override { return 0; }

  int64_t Tell() const override { return position_; }

  // A compressed entry can only be read forwards, so going back starts it over.
  bool Seek(int64_t offset, SeekOrigin origin) override {
    // The origin's numeric value picks the base: 0 the start, 1 the current position, 2 the end.
    // In an entry of 100 bytes read up to 40, an offset of -10 leads to -10, 30 or 90.
    const int64_t target = offset + std::array{int64_t{0}, position_, size_}[static_cast<size_t>(origin)];
    // The range is tested before rewinding, so a target outside the entry leaves the position as
    // it was.
    if (target < 0 || target > size_ || (target < position_ && !Rewind())) return false;
    char skipped[4096];
    while (position_ < target) {
      // A read returns all it was asked for or fails, so the loop always moves on. Skipping to the
      // end also checks the checksum.
      if (!Read(skipped, static_cast<size_t>(std::min<int64_t>(sizeof skipped, target - position_)))) return false;
    }
    return true;
  }

  bool Eof() const override { return position_ == size_; }

 private:
  const std::shared_ptr<zip> archive_;
  const zip_uint64_t index_;
  const int64_t size_;
  // Declared after archive_ and so destroyed before it, which closes the entry while the archive
  // is still open.
  CPtr<zip_file_t, zip_fclose> entry_;
  int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<ZipFS> ZipFS::Create(const std::string& archive_path) {
  std::unique_ptr<Platform::MappedFile> file = Platform::MappedFile::Open(archive_path);
  if (!file) return nullptr;
  const auto reader = std::make_shared<ArchiveSource>(std::move(file));
  CPtr<zip_source_t, zip_source_free> source(
      zip_source_function_create(ArchiveSource::Callback, reader.get(), nullptr));
  zip* const archive = source ? zip_open_from_source(source.get(), ZIP_RDONLY, nullptr) : nullptr;
  // A failed open leaves the source with its CPtr, which frees it while the reader it calls back
  // still exists.
  if (!archive) return nullptr;
  source.release();  // The archive owns it now; its deleter keeps the reader alive.
  return std::make_unique<ZipFS>(std::shared_ptr<zip>(archive, [reader](zip* open) { zip_discard(open); }));
}

std::unique_ptr<IFile> ZipFS::Open(const std::string& path, OpenMode /*mode*/) {
  zip_stat_t status;
  // A larger size would not fit the signed positions that ZipFile counts in.
  if (zip_stat(archive_.get(), path.c_str(), 0, &status) != 0 || status.size > INT64_MAX) return nullptr;
  auto file = std::make_unique<ZipFile>(archive_, status.index, static_cast<int64_t>(status.size));
  return file->Rewind() ? std::move(file) : nullptr;
}

}  // namespace Kiv
