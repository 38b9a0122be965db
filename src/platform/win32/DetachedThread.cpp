#include "platform/DetachedThread.h"

#include <windows.h>

#include <memory>

namespace Kiv::Platform {
namespace {

struct Start {
  std::function<void()> work;
  HMODULE module;
};

DWORD WINAPI Run(void* argument) {
  HMODULE module;
  {
    const std::unique_ptr<Start> start(static_cast<Start*>(argument));
    module = start->module;
    // Nothing may leave the thread's entry, which would end the process: the work handles its own failures.
    try {
      start->work();
    } catch (...) {
    }
  }
  // Gives the library back and ends the thread without returning into it, which may be unloaded by then.
  FreeLibraryAndExitThread(module, 0);
}

}  // namespace

bool RunDetached(std::function<void()> work) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&Run), &module))
    return false;
  auto start = std::make_unique<Start>(Start{std::move(work), module});
  const HANDLE thread = CreateThread(nullptr, 0, Run, start.get(), 0, nullptr);
  if (!thread) {
    FreeLibrary(module);
    return false;
  }
  start.release();
  CloseHandle(thread);
  return true;
}

}  // namespace Kiv::Platform
