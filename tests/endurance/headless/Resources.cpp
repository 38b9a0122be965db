/*
 * Counts the entries of /proc/self/fd and asks the sanitizer runtime for its live bytes, so it
 * needs Linux and a build with a sanitizer's allocator.
 */
#include "endurance/Resources.h"

#include <sanitizer/allocator_interface.h>

#include <filesystem>
#include <iterator>

namespace Kiv::Testing {

std::vector<Resource> CountResources() {
  const auto descriptors = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
  return {
      // Less the one that lists them.
      {"file descriptors", static_cast<int64_t>(descriptors) - 1, 0},
      {"allocated bytes", static_cast<int64_t>(__sanitizer_get_current_allocated_bytes()), 64 * 1024},
  };
}

}  // namespace Kiv::Testing
