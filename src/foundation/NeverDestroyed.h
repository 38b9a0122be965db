#pragma once

#include <cstddef>
#include <new>

namespace Kiv {

/// Holds a static object whose destructor must not run at process exit, when what it would call may be gone.
template <class T>
class NeverDestroyed {
 public:
  NeverDestroyed() : object_(new (storage_) T()) {}
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& operator*() const { return *object_; }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
  T* const object_;
};

}  // namespace Kiv
