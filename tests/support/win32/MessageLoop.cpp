#include "support/MessageLoop.h"

#include <windows.h>

namespace Kiv::Testing {
namespace {

using namespace std::chrono_literals;

bool DispatchOne() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

bool RunWithin(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!DispatchOne()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

}  // namespace

void RunPending() {
  // Bounded, because on a slow machine the next timer message is ready before the last has been handled.
  RunWithin(2s, [] { return !DispatchOne(); });
}

void RunFor(std::chrono::milliseconds duration) {
  RunWithin(duration, [] { return false; });
}

bool RunUntil(const std::function<bool()>& done) { return RunWithin(1min, done); }

}  // namespace Kiv::Testing
