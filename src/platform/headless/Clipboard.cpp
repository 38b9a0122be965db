#include "platform/Clipboard.h"

namespace Kiv::Platform {

// There is no clipboard to open.
std::string GetClipboardText() { return {}; }
bool HasClipboardText() { return false; }

}  // namespace Kiv::Platform
