#include "support/HostLog.h"

#include <utility>

#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"

namespace Kiv::Testing {
namespace {

std::vector<std::string> lines;

}  // namespace

void CaptureLog() {
  SetHostCallback(nullptr, [](void*, const char* text) { lines.emplace_back(text); });
  AttachDebugger([](std::string_view text) { lines.emplace_back(TrimRight(text, "\r\n")); });
}

std::vector<std::string> TakeLog() { return std::exchange(lines, {}); }

}  // namespace Kiv::Testing
