#pragma once

#include <kiv/storage.h>

#include <chrono>

namespace Kiv::DefaultDBStub {

/// The built-in table of database functions, over SQLite. Each of them fails cleanly on a null handle.
const DBStub& GetStub();

/// How long a statement of the built-in table waits for a lock that another connection holds, as another program
/// that writes to the same file does, before it fails.
inline constexpr std::chrono::milliseconds kBusyTimeout{3000};

// A way for the storage's own tests to fail on a lock without waiting for long. Nothing else uses it.
namespace TestHooks {

/// For its lifetime, the connections that the built-in table opens wait this long for a lock. UI thread only.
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
