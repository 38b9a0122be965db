#include "platform/MessageWindow.h"

#include <windows.h>

#include "platform/win32/MessageOnlyWindow.h"

namespace Kiv::Platform {
namespace {

class Win32MessageWindow final : public MessageWindow {
 public:
  bool Exists() const { return window_.GetHandle() != nullptr; }

  bool Post(Work work) override {
    auto parcel = std::make_unique<Work>(std::move(work));
    if (!PostMessageW(window_.GetHandle(), kPost, reinterpret_cast<WPARAM>(parcel.get()), AsParameter())) return false;
    parcel.release();  // The window procedure owns it now.
    return true;
  }

  bool Send(Work work) override {
    // SendMessageW answers 0 for a window that is gone too, so only the work itself can tell that it ran.
    bool ran = false;
    Work parcel = [&] {
      work();
      ran = true;
    };
    SendMessageW(window_.GetHandle(), kSend, reinterpret_cast<WPARAM>(&parcel), AsParameter());
    return ran;
  }

 private:
  static constexpr UINT kPost = 2732;
  static constexpr UINT kSend = 2733;

  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kPost && message != kSend) return DefWindowProcW(window, message, wparam, lparam);
    Work* const work = reinterpret_cast<Work*>(wparam);
    const std::unique_ptr<Work> owner(message == kPost ? work : nullptr);
    // The system called this, and nothing may unwind into it.
    try {
      (*work)();
    } catch (...) {
    }
    return 0;
  }

  LPARAM AsParameter() { return reinterpret_cast<LPARAM>(this); }

  MessageOnlyWindow window_{L"ThreadSyncHelper_F6A2C234-4BF2-4F46-8FF9-0946B6289235", nullptr, WndProc};
};

}  // namespace

std::unique_ptr<MessageWindow> MessageWindow::Create() {
  auto window = std::make_unique<Win32MessageWindow>();
  return window->Exists() ? std::move(window) : nullptr;
}

}  // namespace Kiv::Platform
