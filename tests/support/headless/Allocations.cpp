#include "support/headless/Allocations.h"

#include <sanitizer/allocator_interface.h>

namespace Kiv::Testing {
namespace {

thread_local size_t allocation_count = 0;

}  // namespace

size_t CountAllocations(const std::function<void()>& action) {
  [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t) { ++allocation_count; }, [](const volatile void*) {});
  const size_t before = allocation_count;
  action();
  return allocation_count - before;
}

size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }

}  // namespace Kiv::Testing
