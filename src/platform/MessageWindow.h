#pragma once

#include <functional>
#include <memory>

namespace Kiv::Platform {

/// A hidden window that runs work, handed in from any thread, in the message loop of the thread that created it.
class MessageWindow {
 public:
  /// Must be callable and must not throw.
  using Work = std::function<void()>;

  /// Null on failure. There is at most one at a time.
  static std::unique_ptr<MessageWindow> Create();

  virtual ~MessageWindow() = default;

  /// Queues the work and returns at once. False when it will not run.
  virtual bool Post(Work work) = 0;

  /// Returns when the work has run; on the window's own thread it runs right away. False when it did not run.
  virtual bool Send(Work work) = 0;
};

}  // namespace Kiv::Platform
