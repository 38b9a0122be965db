/*
 * Runs queued work and moves the headless driver's clock forward itself, so timers need no real
 * waiting.
 */
#include "support/MessageLoop.h"

#include "platform/headless/Driver.h"

namespace Kiv::Testing {

using namespace std::chrono_literals;
namespace Headless = Platform::Headless;

void RunPending() { Headless::RunQueuedWork(); }

void RunFor(std::chrono::milliseconds duration) {
  RunPending();
  Headless::AdvanceTime(duration.count());
  RunPending();
}

bool RunUntil(const std::function<bool()>& done) {
  // The limit is a minute of real time, however far the driver's clock has moved.
  const auto deadline = std::chrono::steady_clock::now() + 1min;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Headless::RunQueuedWork(1ms);
    Headless::AdvanceTime(10);
  }
  return true;
}

}  // namespace Kiv::Testing
