#include "platform/Input.h"

namespace Kiv::Platform {

// Without a display there is nothing for input to reach.
void SendKeyboardInput(uint8_t, uint8_t, int32_t) {}
void SendMouseInput(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace Kiv::Platform
