// Skia's allocations for a library that lives inside someone else's process. Skia's own port ends the process when an
// allocation that may not fail does fail, or when a size cannot be represented. Here both throw std::bad_alloc, which
// the code that called Skia catches: the call fails, and the process goes on.
//
// Skia is compiled with exceptions for this, so that the frames in between free what they hold. Its containers are not
// written for exceptions, though: whatever a failed call was growing must be emptied or thrown away by the caller.
#include <atomic>
#include <cstdlib>
#include <new>

#include "include/private/SkMalloc.h"

namespace {

std::atomic<size_t> refused_from{0};

bool IsRefused(size_t size) {
  const size_t limit = refused_from.load(std::memory_order_relaxed);
  return limit > 0 && size >= limit;
}

void* Checked(size_t size, void* pointer) {
  if (pointer == nullptr && size > 0) throw std::bad_alloc();
  return pointer;
}

}  // namespace

// For tests, which cannot run a machine out of memory on demand: every allocation of at least `bytes` fails, as when
// no block that large is left. 0 lets all through again. Any thread.
void sk_test_refuse_allocations(size_t bytes) { refused_from.store(bytes, std::memory_order_relaxed); }

void sk_abort_no_print() { throw std::bad_alloc(); }

void sk_out_of_memory() { throw std::bad_alloc(); }

void* sk_realloc_throw(void* pointer, size_t size) {
  return Checked(size, IsRefused(size) ? nullptr : std::realloc(pointer, size));
}

void sk_free(void* pointer) { std::free(pointer); }

void* sk_malloc_flags(size_t size, unsigned flags) {
  void* pointer = nullptr;
  if (!IsRefused(size)) pointer = (flags & SK_MALLOC_ZERO_INITIALIZE) ? std::calloc(size, 1) : std::malloc(size);
  return (flags & SK_MALLOC_THROW) ? Checked(size, pointer) : pointer;
}
