/*
 * Carries work to the message loop behind one window that all calls share. Whichever of Init,
 * PostToUiThread and SendToUiThread runs first creates it, under a lock, so two threads cannot
 * make two.
 */
#include "foundation/ThreadSyncHelper.h"

#include <mutex>

#include "foundation/Export.h"
#include "platform/MessageWindow.h"

namespace Kiv {
namespace {

Platform::MessageWindow* GetWindow() {
  static std::mutex mutex;
  static std::unique_ptr<Platform::MessageWindow> window;
  const std::lock_guard lock(mutex);
  // A failed creation is not remembered, so the next call tries again.
  if (!window) window = Platform::MessageWindow::Create();
  return window.get();
}

Platform::MessageWindow::Work ForMessageLoop(std::function<void()> work) {
  return [work = std::move(work)] {
    if (work) Guarded(work);
  };
}

}  // namespace

bool ThreadSyncHelper::Init() { return GetWindow() != nullptr; }

bool PostToUiThread(std::function<void()> work) {
  Platform::MessageWindow* const window = GetWindow();
  return window && window->Post(ForMessageLoop(std::move(work)));
}

bool SendToUiThread(std::function<void()> work) {
  Platform::MessageWindow* const window = GetWindow();
  return window && window->Send(ForMessageLoop(std::move(work)));
}

}  // namespace Kiv
