#pragma once

#include <cstdint>

#include "foundation/RefPtr.h"
#include "foundation/WeakPtr.h"

namespace Kiv {

/// An object that lives as long as a RefPtr holds it. Made with MakeRef; UI thread only.
class RefCounted : public Weakable {
 public:
  void AddRef() const { ++ref_count_; }
  void Release() const {
    if (--ref_count_ == 0) Destroy();
  }
  /// How many hold it. Only for telling holders apart, as the script layer tells its own from native ones.
  int32_t GetRefCount() const { return ref_count_; }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  void Destroy() const;

  mutable int32_t ref_count_ = 1;
};

}  // namespace Kiv
