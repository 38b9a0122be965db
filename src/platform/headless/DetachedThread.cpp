#include "platform/DetachedThread.h"

#include <system_error>
#include <thread>

namespace Kiv::Platform {

bool RunDetached(std::function<void()> work) {
  try {
    // Nothing may leave the thread's entry, which would end the process: the work handles its own failures.
    std::thread([work = std::move(work)] {
      try {
        work();
      } catch (...) {
      }
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace Kiv::Platform
