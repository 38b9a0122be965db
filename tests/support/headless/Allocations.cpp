/*
 * Measures allocations through hooks in the sanitizer's allocator, which add to counters of the
 * allocating thread.
 */
#include "support/headless/Allocations.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>

namespace Kiv::Testing {
namespace {

thread_local size_t allocation_count = 0;
thread_local size_t largest_allocation = 0;

void Install() {
  // The static makes this happen once for the process; a second pair of hooks would count each
  // block twice.
  [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t size) {
        ++allocation_count;
        largest_allocation = std::max(largest_allocation, size);
      },
      [](const volatile void*) {});
}

}  // namespace

size_t CountAllocations(const std::function<void()>& action) {
  Install();
  const size_t before = allocation_count;
  action();
  return allocation_count - before;
}

size_t LargestAllocation(const std::function<void()>& action) {
  Install();
  // The maximum restarts here, so a nested call would lose that of the outer one.
  largest_allocation = 0;
  action();
  return largest_allocation;
}

size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }

}  // namespace Kiv::Testing
