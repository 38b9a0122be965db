#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the process holds of the system, counted the way that the platform allows.
namespace Kiv::Testing {

struct Resource {
  std::string name;
  int64_t amount;
  /// How much more the end of a long run may hold than its start, in the unit of `amount`.
  int64_t allowed_growth;
};

/// Windows: handles, GDI and USER objects, top-level windows, heap bytes and private bytes. Headless: open file
/// descriptors and the bytes that the sanitizer's allocator has handed out.
std::vector<Resource> CountResources();

}  // namespace Kiv::Testing
