#include "platform/Input.h"

#include <windows.h>

namespace Kiv::Platform {

void SendKeyboardInput(uint8_t virtual_key, uint8_t scan_code, int32_t flags) {
  keybd_event(virtual_key, scan_code, static_cast<DWORD>(flags), 0);
}

void SendMouseInput(int32_t flags, int32_t dx, int32_t dy, int32_t data) {
  mouse_event(static_cast<DWORD>(flags), static_cast<DWORD>(dx), static_cast<DWORD>(dy), static_cast<DWORD>(data), 0);
}

}  // namespace Kiv::Platform
