#pragma once

#include <memory>

namespace Kiv {

template <auto Free>
struct CDeleter {
  void operator()(auto* object) const { Free(object); }
};

/// Owns an object of the system or of a C library, and gives it back through `Free`.
template <class T, auto Free>
using CPtr = std::unique_ptr<T, CDeleter<Free>>;

}  // namespace Kiv
