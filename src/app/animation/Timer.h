#pragma once

#include <cstdint>

#include "app/view/EventListenerMap.h"
#include "foundation/Event.h"
#include "foundation/Object.h"
#include "foundation/TimerService.h"

namespace Kiv {

class Application;

/// Ticks every interval from Start until Stop or its destruction, each time inside an update batch of its application.
/// A timer that was never given an application ticks all the same; one whose application is gone ticks no more.
class Timer final : public Object, private TimerItemCallback {
 public:
  static constexpr const char* kTypeName = "Timer";

  /// "OnTimer" to scripts. A tick that arrives while the last one is still being raised is dropped.
  Event<Timer*> tick_event;

  Timer() : Object(kTypeName) {}
  ~Timer() override { Stop(); }

  void AddEventListener(std::string_view event_name, const LuaRef& function) override;
  void RemoveEventListener(std::string_view event_name) override;

  Application* GetApplication() const { return application_.get(); }
  /// Call it before Start.
  void SetApplication(Application* application);

  /// In milliseconds; 1000 at first. Changing it starts the wait of a running timer anew.
  void SetInterval(uint32_t interval);

  void Start();
  void Stop();
  bool IsRunning() const { return id_ != 0; }
  /// A started timer keeps what scripts gave it until it is stopped, also when no script holds it any more.
  bool IsBusy() const override { return IsRunning(); }

 private:
  void OnTimer() override;

  WeakPtr<Application> application_;
  bool has_application_ = false;
  bool in_tick_ = false;
  uint32_t interval_ = 1000;
  TimerService::TimerId id_ = 0;
  EventListenerMap script_listeners_;
};

}  // namespace Kiv
