#pragma once

#include <concepts>
#include <utility>

namespace Kiv {

/// Owns one reference to an object that counts its own references with AddRef and Release.
///
/// A function that only uses an object takes a plain pointer or reference. Code that can reach a script first puts
/// what it is using into a local RefPtr, because the script may let go of anything.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(other.Leak()) {}
  template <std::derived_from<T> U>
  RefPtr(RefPtr<U> other) : object_(other.Leak()) {}

  ~RefPtr() {
    if (object_) object_->Release();
  }

  /// The old object is released last, so whatever its destructor runs already sees the new one here.
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  /// Takes over a reference that the caller owns, such as one that a host gives back.
  [[nodiscard]] static RefPtr Adopt(T* object) {
    RefPtr adopted;
    adopted.object_ = object;
    return adopted;
  }

  /// Hands the reference to the caller, such as a host, and leaves this pointer null.
  [[nodiscard]] T* Leak() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  bool operator==(const RefPtr& other) const = default;
  bool operator==(const T* other) const { return object_ == other; }

 private:
  T* object_ = nullptr;
};

/// The one way to create a counted object.
template <class T, class... Args>
[[nodiscard]] RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace Kiv
