#include "Memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the global operator new and delete with ones that count the bytes in use. Each block carries its size in
// front of it, in a header as large as the strictest ordinary alignment.
namespace Kiv::Bench {
namespace {

std::atomic<size_t> live_bytes;
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
  auto* const block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = size;
  live_bytes += size;
  return block + kHeader;
}

void Free(void* pointer) noexcept {
  if (!pointer) return;
  auto* const block = static_cast<unsigned char*>(pointer) - kHeader;
  live_bytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

size_t LiveBytes() { return live_bytes; }

}  // namespace Kiv::Bench

void* operator new(size_t size) { return Kiv::Bench::Allocate(size); }
void* operator new[](size_t size) { return Kiv::Bench::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Kiv::Bench::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { Kiv::Bench::Free(pointer); }
void operator delete[](void* pointer) noexcept { Kiv::Bench::Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Kiv::Bench::Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Kiv::Bench::Free(pointer); }
