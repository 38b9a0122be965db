#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "foundation/RefPtr.h"

namespace Kiv {

/// The base of whatever a WeakPtr can point to or an Event can call. It costs one pointer until it is first used.
class Weakable {
 public:
  Weakable(const Weakable&) = delete;
  Weakable& operator=(const Weakable&) = delete;

 protected:
  Weakable() = default;
  ~Weakable();

  /// Makes every weak pointer to this object null, also those made later. Counted objects do this before their
  /// destructors run; any other class whose destructor can raise events calls it first thing.
  void RevokeWeakPtrs() const;

 private:
  template <class>
  friend class WeakPtr;

  // What an object shares with its weak pointers, and what outlives it.
  struct Link {
    void AddRef() { ++count; }
    void Release();

    uint32_t count = 1;
    bool alive = true;
  };

  const RefPtr<Link>& GetLink() const;

  mutable RefPtr<Link> link_;
};

/// Points to an object without owning it, and becomes null when the object is destroyed. UI thread only.
///
/// T may be an interface that is not Weakable itself, as long as the class that the pointer is made from is.
template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}
  template <class U>
  requires std::convertible_to<U*, T*> WeakPtr(U* object) : object_(object) {
    if (object) link_ = static_cast<const Weakable*>(object)->GetLink();
  }
  template <class U>
  WeakPtr(const RefPtr<U>& object) : WeakPtr(object.get()) {}

  T* get() const { return link_ && link_->alive ? object_ : nullptr; }
  T& operator*() const { return *get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

  /// The object, held for as long as the result lives; null when it is gone.
  RefPtr<T> Lock() const { return get(); }

  bool operator==(const T* other) const { return get() == other; }

 private:
  T* object_ = nullptr;
  RefPtr<Weakable::Link> link_;
};

}  // namespace Kiv
