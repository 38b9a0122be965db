#pragma once

#include <string>
#include <string_view>
#include <vector>

// Collects the lines of the host log and of the debugger output. A test fails if it leaves one that it did not take.
namespace Kiv::Testing {

/// Points both outputs at the collection. Done before every test.
void CaptureLog();

/// The lines since the last call, without their line ends.
std::vector<std::string> TakeLog();

/// Drops the lines at the end of the collection that repeat a failure's message, as GoogleTest also writes each
/// failure to the debugger output on Windows.
void DropFailureEcho(std::string_view message);

/// Passes the process's debugger output, in UTF-8, to `reader`.
void AttachDebugger(void (*reader)(std::string_view text));

}  // namespace Kiv::Testing
