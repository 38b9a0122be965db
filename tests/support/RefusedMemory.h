#pragma once

#include <cstddef>

// Kept by the memory port that Skia is built with, for tests alone.
void sk_test_refuse_allocations(size_t bytes);

namespace Kiv::Testing {

/// While it lives, every allocation of at least `bytes` that Skia may not fail does fail, as when memory has run out.
class [[nodiscard]] RefuseSkiaAllocations {
 public:
  explicit RefuseSkiaAllocations(size_t bytes) { sk_test_refuse_allocations(bytes); }
  RefuseSkiaAllocations(const RefuseSkiaAllocations&) = delete;
  RefuseSkiaAllocations& operator=(const RefuseSkiaAllocations&) = delete;
  ~RefuseSkiaAllocations() { sk_test_refuse_allocations(0); }
};

}  // namespace Kiv::Testing
