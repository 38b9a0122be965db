#include "platform/Clock.h"

#include <atomic>

#include "platform/headless/Driver.h"

namespace Kiv::Platform {
namespace {

std::atomic<uint64_t> uptime = 1'000'000;

}  // namespace

uint64_t GetUptime() { return uptime; }

void Headless::SkipTime(uint64_t milliseconds) { uptime += milliseconds; }

}  // namespace Kiv::Platform
