#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/RefCounted.h"

namespace Kiv {

class LuaRef;

/// The root of everything that scripts can see: a counted object that knows the name of its class.
class KivObject : public RefCounted {
 public:
  /// The name of the most derived class as scripts and descriptions know it, such as "View".
  const char* GetTypeName() const { return type_name_; }
  bool IsType(std::string_view type_name) const { return type_name == type_name_; }

  /// Whether it is at work by itself for now, as a started timer is, and so needs what scripts gave it even while
  /// nothing holds it.
  virtual bool IsBusy() const { return false; }
  /// The object whose tree it is part of, which holds it with one reference (a view's parent), or null.
  virtual KivObject* GetTreeOwner() const { return nullptr; }

  /// The objects that hold it with one reference each beyond its tree, such as the animation bound to it, and that
  /// account for it as a tree owner does: while none of them is held by anything else, they keep it only for scripts.
  const std::vector<const KivObject*>& GetHolders() const { return holders_; }
  /// For a holder that takes such a reference, and lets go of it.
  void AddHolder(const KivObject& holder) const { holders_.push_back(&holder); }
  void RemoveHolder(const KivObject& holder) const {
    if (const auto found = std::ranges::find(holders_, &holder); found != holders_.end()) holders_.erase(found);
  }

  /// Bits that the script layer keeps about the object's userdata, and nothing else reads.
  uint8_t& ScriptMarks() const { return script_marks_; }

 protected:
  /// `type_name` is the class's kTypeName, or any other text that lives as long as the process.
  explicit KivObject(const char* type_name) : type_name_(type_name) {}

 private:
  const char* const type_name_;
  mutable uint8_t script_marks_ = 0;
  mutable std::vector<const KivObject*> holders_;
};

/// A reference that its holder takes to an object, noted on the object as the holder's.
template <std::derived_from<KivObject> T>
class HolderPtr {
 public:
  explicit HolderPtr(const KivObject& holder) : holder_(holder) {}
  HolderPtr(const HolderPtr&) = delete;
  HolderPtr& operator=(const HolderPtr&) = delete;
  ~HolderPtr() { reset(); }

  HolderPtr& operator=(T* object) {
    reset(object);
    return *this;
  }
  void reset(T* object = nullptr) {
    if (object == object_.get()) return;
    if (object) object->AddHolder(holder_);
    RefPtr<T> old = std::exchange(object_, RefPtr<T>(object));
    if (old) old->RemoveHolder(holder_);
  }

  T* get() const { return object_.get(); }
  T* operator->() const { return object_.get(); }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const T* other) const { return object_.get() == other; }

 private:
  const KivObject& holder_;
  RefPtr<T> object_;
};

/// `object` as a T when its type name is exactly T::kTypeName; otherwise, and for null, null.
template <class T>
T* ObjectCast(KivObject* object) {
  return object && object->IsType(T::kTypeName) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* ObjectCast(const KivObject* object) {
  return ObjectCast<T>(const_cast<KivObject*>(object));
}

/// An object with a name, which scripts know as its ID, and with events that scripts may listen to.
class Object : public KivObject {
 public:
  static constexpr const char* kTypeName = "Object";

  const std::string& GetName() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }

  /// Makes `function` the script's listener for the named event. An event that the class lacks is ignored.
  virtual void AddEventListener(std::string_view /*event_name*/, const LuaRef& /*function*/) {}
  virtual void RemoveEventListener(std::string_view /*event_name*/) {}

 protected:
  using KivObject::KivObject;

 private:
  std::string name_;
};

}  // namespace Kiv
