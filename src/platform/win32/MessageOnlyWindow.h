#pragma once

#include <windows.h>

namespace Kiv::Platform {

/// A message-only window together with its window class.
class MessageOnlyWindow {
 public:
  MessageOnlyWindow(const wchar_t* class_name, HINSTANCE instance, WNDPROC procedure) : instance_(instance) {
    const WNDCLASSEXW window_class{
        .cbSize = sizeof(WNDCLASSEXW), .lpfnWndProc = procedure, .hInstance = instance, .lpszClassName = class_name};
    atom_ = RegisterClassExW(&window_class);
    handle_ = CreateWindowExW(0, class_name, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  }

  ~MessageOnlyWindow() {
    if (handle_) DestroyWindow(handle_);
    if (atom_) UnregisterClassW(MAKEINTATOM(atom_), instance_);
  }

  MessageOnlyWindow(const MessageOnlyWindow&) = delete;
  MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

  /// Null when the window could not be created.
  HWND GetHandle() const { return handle_; }

 private:
  HINSTANCE instance_;
  ATOM atom_;
  HWND handle_;
};

}  // namespace Kiv::Platform
