#pragma once

#include <string_view>

namespace Kiv::Platform {

/// Shows UTF-8 text, exactly as given, to an attached debugger.
void WriteDebugOutput(std::string_view text);

}  // namespace Kiv::Platform
