#pragma once

#include <vector>

#include "app/animation/Animation.h"
#include "app/animation/Timer.h"

namespace Kiv {

/// Holds the running animations of one application and steps each of them every 10 ms. Its timer runs only while there
/// are any, and holds the application, and with it the scheduler, during a tick.
class AnimationScheduler final : public Weakable {
 public:
  AnimationScheduler();

  /// Both take effect at the next tick, and ignore null.
  void Add(Animation* animation);
  void Remove(Animation* animation);

  /// Drops every animation at once, also in the middle of a tick.
  void Clear();

 private:
  struct Entry {
    RefPtr<Animation> animation;
    bool removed = false;
    bool delayed = false;
  };

  void OnTick();

  std::vector<Entry> running_;
  std::vector<RefPtr<Animation>> added_;
  const RefPtr<Timer> timer_ = MakeRef<Timer>();
};

}  // namespace Kiv
