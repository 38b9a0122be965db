#pragma once

#include <string>

namespace Kiv::Platform {

/// The clipboard's text, in UTF-8 up to its first NUL. Empty when the clipboard cannot be opened or holds no text.
std::string GetClipboardText();

/// Whether the clipboard holds text that a paste would insert.
bool HasClipboardText();

}  // namespace Kiv::Platform
