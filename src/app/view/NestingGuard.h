#pragma once

namespace Kiv {

/// Bounds the recursion that scripts can steer: walks down the tree that raise events, and the handlers that start
/// such walks again.
///
///     const NestingGuard guard;
///     if (!guard) return;
///
/// Once the bound is reached or the stack runs low, which is logged, every guard refuses until the outermost one has
/// ended. So a loop that branches at each level ends as promptly as one that does not.
class NestingGuard {
 public:
  /// What a level costs, roughly in proportion to the stack that it takes.
  enum Cost { kTreeLevel = 1, kScriptHandler = 6 };

  explicit NestingGuard(Cost cost = kTreeLevel);
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  ~NestingGuard();

  /// Whether the caller may go on.
  explicit operator bool() const;

 private:
  const Cost cost_;
};

}  // namespace Kiv
