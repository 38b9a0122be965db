#pragma once

#include <kiv/storage.h>

#include <chrono>

namespace Kiv::DefaultDBStub {

/// The built-in table of database functions, over SQLite. Each of them fails cleanly on a null handle.
const DBStub& GetStub();

/// How long a statement of the built-in table waits for a lock that another connection holds, as another program
/// that writes to the same file does, before it fails.
inline constexpr std::chrono::milliseconds kBusyTimeout{3000};

/// For its lifetime, the statements that the built-in table runs on this thread share one busy time-out, which
/// begins with the outermost such object: once it has passed, a lock that is held makes them fail at once, so that
/// an operation of several statements waits no longer than one would. Without one, each statement waits on its own.
/// Other tables of database functions are not affected.
class LockWait {
 public:
  LockWait();
  ~LockWait();
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

 private:
  const bool outermost_;
};

// A way for the storage's own tests to fail on a lock without waiting for long. Nothing else uses it.
namespace TestHooks {

/// For its lifetime, the statements of the built-in table wait this long for a lock. UI thread only.
class BusyTimeout {
 public:
  explicit BusyTimeout(std::chrono::milliseconds timeout);
  ~BusyTimeout();
  BusyTimeout(const BusyTimeout&) = delete;
  BusyTimeout& operator=(const BusyTimeout&) = delete;

 private:
  const std::chrono::milliseconds previous_;
};

}  // namespace TestHooks
}  // namespace Kiv::DefaultDBStub
