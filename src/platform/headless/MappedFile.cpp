#include "platform/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/File.h"

namespace Kiv::Platform {
namespace {

class PosixMappedFile final : public MappedFile {
 public:
  PosixMappedFile(void* view, size_t size) : view_(view), size_(size) {}
  ~PosixMappedFile() override { munmap(view_, size_); }

  size_t GetSize() const override { return size_; }

  bool Read(size_t offset, void* buffer, size_t size) const override {
    std::memcpy(buffer, static_cast<const char*>(view_) + offset, size);
    return true;
  }

 private:
  void* view_;
  size_t size_;
};

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
  const FilePtr file = OpenFile(path, "rb");
  struct stat status;
  if (!file || fstat(fileno(file.get()), &status) != 0) return nullptr;
  const auto size = static_cast<size_t>(status.st_size);
  if (size > kMaxSize) return nullptr;
  void* const view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(file.get()), 0);
  return view == MAP_FAILED ? nullptr : std::make_unique<PosixMappedFile>(view, size);
}

}  // namespace Kiv::Platform
