#pragma once

#include <cstddef>
#include <functional>

namespace Kiv::Testing {

/// How often this thread allocates while `action` runs, as the sanitizer's allocator sees it.
size_t CountAllocations(const std::function<void()>& action);

/// The largest block that this thread asks for while `action` runs.
size_t LargestAllocation(const std::function<void()>& action);

/// How many bytes the process holds, as the sanitizer's allocator sees it.
size_t AllocatedBytes();

}  // namespace Kiv::Testing
