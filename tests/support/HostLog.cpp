#include "support/HostLog.h"

#include <utility>

#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"

namespace Kiv::Testing {
namespace {

std::vector<std::string> lines;

}  // namespace

void CaptureLog() {
  // What came between two tests, such as the report of the last one's failures, is no test's.
  lines.clear();
  SetHostCallback(nullptr, [](void*, const char* text) { lines.emplace_back(text); });
  AttachDebugger([](std::string_view text) { lines.emplace_back(TrimRight(text, "\r\n")); });
}

std::vector<std::string> TakeLog() { return std::exchange(lines, {}); }

void DropFailureEcho(std::string_view message) {
  while (!lines.empty() &&
         (lines.back().empty() || (!message.empty() && lines.back().find(message) != std::string::npos)))
    lines.pop_back();
}

}  // namespace Kiv::Testing
