#include "platform/TickSource.h"

#include "platform/Clock.h"
#include "platform/headless/Driver.h"

namespace Kiv::Platform {
namespace {

TickHandler tick_handler = nullptr;
uint32_t tick_period = 0;
uint64_t next_tick = 0;

void SkipTo(uint64_t time) {
  if (time > GetUptime()) Headless::SkipTime(time - GetUptime());
}

}  // namespace

void StartTicks(uint32_t period, TickHandler on_tick) {
  tick_handler = on_tick;
  tick_period = period;
  next_tick = GetUptime() + period;
}

void StopTicks() { tick_handler = nullptr; }

bool Headless::IsTicking() { return tick_handler != nullptr; }

void Headless::AdvanceTime(uint64_t milliseconds) {
  const uint64_t end = GetUptime() + milliseconds;
  while (tick_handler && next_tick <= end) {
    SkipTo(next_tick);
    next_tick = GetUptime() + tick_period;
    tick_handler();
  }
  SkipTo(end);
}

}  // namespace Kiv::Platform
