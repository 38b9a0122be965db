#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Kiv::Platform {

/// The arguments that the process was started with, in UTF-8, the program first. Nothing when they cannot be read.
std::optional<std::vector<std::string>> GetCommandLineArguments();

}  // namespace Kiv::Platform
