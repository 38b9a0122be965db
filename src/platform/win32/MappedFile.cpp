#include "platform/MappedFile.h"

#include <windows.h>

#include "platform/CPtr.h"
#include "platform/win32/Wide.h"

namespace Kiv::Platform {
namespace {

enum class CopyState { kIdle, kCopying, kFailed };
thread_local volatile CopyState copy_state = CopyState::kIdle;

// The compiler has no __try. Instead the copy is a single repeated instruction, which this handler ends early by
// zeroing its count.
LONG WINAPI EndFailedCopy(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR || copy_state != CopyState::kCopying) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  copy_state = CopyState::kFailed;
#ifdef _WIN64
  exception->ContextRecord->Rcx = 0;
#else
  exception->ContextRecord->Ecx = 0;
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

bool CopyFromView(void* to, const void* from, size_t size) {
  copy_state = CopyState::kCopying;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(size) : : "memory");
  const bool copied = copy_state == CopyState::kCopying;
  copy_state = CopyState::kIdle;
  return copied;
}

using KernelHandle = CPtr<void, CloseHandle>;
using View = CPtr<void, UnmapViewOfFile>;

class Win32MappedFile final : public MappedFile {
 public:
  Win32MappedFile(KernelHandle file, View view, size_t size)
      : file_(std::move(file)), view_(std::move(view)), size_(size) {}

  size_t GetSize() const override { return size_; }

  bool Read(size_t offset, void* buffer, size_t size) const override {
    return CopyFromView(buffer, static_cast<const char*>(view_.get()) + offset, size);
  }

 private:
  KernelHandle file_;  // Stays open to keep writers out.
  View view_;
  size_t size_;
  CPtr<void, RemoveVectoredExceptionHandler> handler_{AddVectoredExceptionHandler(TRUE, EndFailedCopy)};
};

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
  const HANDLE opened = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  KernelHandle file(opened);

  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || static_cast<uint64_t>(size.QuadPart) > kMaxSize) return nullptr;
  const KernelHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return nullptr;
  View view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return nullptr;
  return std::make_unique<Win32MappedFile>(std::move(file), std::move(view), static_cast<size_t>(size.QuadPart));
}

}  // namespace Kiv::Platform
