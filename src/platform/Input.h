#pragma once

#include <cstdint>

// Synthetic keyboard and mouse input, as if the user had typed or moved. The flags are the system's own.
namespace Kiv::Platform {

void SendKeyboardInput(uint8_t virtual_key, uint8_t scan_code, int32_t flags);
void SendMouseInput(int32_t flags, int32_t dx, int32_t dy, int32_t data);

}  // namespace Kiv::Platform
