#pragma once

#include <utility>

namespace Kiv {

/// Sets a flag for a scope, however that is left. The flag's owner must outlive the scope.
class [[nodiscard]] ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag), former_(std::exchange(flag, true)) {}
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
  ~ScopedFlag() { flag_ = former_; }

 private:
  bool& flag_;
  const bool former_;
};

}  // namespace Kiv
