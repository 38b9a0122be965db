/*
 * Wraps an entry of the timer service as an object that scripts can listen to. A nonzero ID means
 * running, and Start and Stop keep to that, so repeated calls do nothing.
 */
#include "app/animation/Timer.h"

#include "app/Application.h"
#include "app/view/ScriptBridge.h"
#include "foundation/ScopedFlag.h"

namespace Kiv {
namespace {

constexpr ScriptEvent<Timer> kTimerScriptBridge[] = {{"OnTimer", Bridge<&Timer::tick_event>}};

}  // namespace

void Timer::AddEventListener(std::string_view event_name, const LuaRef& function) {
  AddScriptListener(kTimerScriptBridge, *this, script_listeners_, event_name, function);
}

void Timer::RemoveEventListener(std::string_view event_name) { script_listeners_.Remove(event_name); }

void Timer::SetApplication(Application* application) {
  application_ = application;
  // Tells a timer that never had an application from one whose weak pointer has gone null.
  has_application_ = application != nullptr;
}

void Timer::SetInterval(uint32_t interval) {
  // A stopped timer just stores the value for its next Start.
  if (std::exchange(interval_, interval) == interval || !IsRunning()) return;
  Stop();
  Start();
}

void Timer::Start() {
  if (!IsRunning()) id_ = TimerService::GetInstance().AddTimer(GetApplication(), interval_, *this);
}

void Timer::Stop() {
  // The ID is cleared before the service is called, so the timer already counts as stopped there.
  if (IsRunning()) TimerService::GetInstance().RemoveTimer(std::exchange(id_, 0));
}

// The timer service holds the update batch.
void Timer::OnTimer() {
  // The timer of an application that has gone or ended ticks no more.
  const RefPtr application = application_.Lock();
  if (has_application_ && (!application || application->HasEnded())) return Stop();
  if (in_tick_) return;
  // A listener may drop the last reference. Declared before the flag's guard, this one outlives
  // it, so the flag is reset in a live object.
  const RefPtr self(this);
  const ScopedFlag in_tick(in_tick_);
  tick_event.Raise(this);
}

}  // namespace Kiv
