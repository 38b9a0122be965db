/*
 * Passes the reader on to the headless driver's debug output.
 */
#include "platform/headless/Driver.h"
#include "support/HostLog.h"

namespace Kiv::Testing {

void AttachDebugger(void (*reader)(std::string_view)) { Platform::Headless::SetDebugOutputReader(reader); }

}  // namespace Kiv::Testing
