#pragma once

#include <cstdint>

#include "app/view/EventListenerMap.h"
#include "foundation/Event.h"
#include "foundation/Object.h"

namespace Kiv {

class Application;

/// Counts a delay, frames and repeats, one step for each tick of its application's scheduler.
class Animation : public Object {
 public:
  static constexpr const char* kTypeName = "Animation";
  static constexpr uint32_t kForever = 0xFFFFFFFF;

  /// Scripts see these numbers.
  enum class State : uint32_t { kFrame = 0, kStarted = 1, kEnded = 2 };

  /// "OnAnimation" to scripts: what happened, and the index of the frame.
  Event<Animation*, State, uint32_t> progress_event;

  void AddEventListener(std::string_view event_name, const LuaRef& function) override;
  void RemoveEventListener(std::string_view event_name) override;

  Application* GetApplication() const { return application_.get(); }
  void SetApplication(Application* application);

  /// The ticks to wait before the first frame of the first repeat.
  void SetDelay(uint32_t ticks) { delay_ = ticks; }
  /// The frames of one repeat.
  void SetFrames(uint32_t frames) { frames_ = frames; }
  void SetRepeats(uint32_t repeats) { repeats_ = repeats; }

  /// Goes on from the frame where the animation stands. Starting it twice makes it step twice in each tick. Without
  /// an application nothing happens.
  void Start();
  /// Takes effect at the next tick, and raises nothing.
  void Stop();
  bool IsFinished() const { return frame_ >= frames_; }

  /// One step, taken by the scheduler, which holds the animation. False when it went to the delay.
  bool Tick();

 protected:
  using Object::Object;

  /// The index of the frame that is being applied, which is below the count.
  uint32_t GetFrame() const { return frame_; }
  uint32_t GetFrames() const { return frames_; }

  virtual void OnFrame() = 0;
  virtual void OnEnd() {}

 private:
  WeakPtr<Application> application_;
  uint32_t delay_ = 0;
  uint32_t frame_ = 0;
  uint32_t frames_ = 0;
  uint32_t repeats_done_ = 0;
  uint32_t repeats_ = 1;
  EventListenerMap script_listeners_;
};

/// An animation that takes values from a start to an end.
class TweenAnimation : public Animation {
 public:
  static constexpr const char* kTypeName = "TweenAnimation";

  /// Clamped to -100..100. A positive one starts slowly and ends fast, a negative one the other way round.
  void SetAcceleration(int32_t percent);

 protected:
  using Animation::Animation;

  /// The value for the present frame. The first frame is one step from `start`, and the last is `end`.
  int32_t Interpolate(int32_t start, int32_t end) const;

 private:
  int8_t acceleration_ = 0;
};

}  // namespace Kiv
