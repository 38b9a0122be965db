#include "app/animation/AnimationScheduler.h"

#include <algorithm>

namespace Kiv {
namespace {

constexpr uint32_t kFrameInterval = 10;

}  // namespace

AnimationScheduler::AnimationScheduler() {
  timer_->SetInterval(kFrameInterval);
  timer_->tick_event.Connect<&AnimationScheduler::OnTick>(this);
}

void AnimationScheduler::Add(Animation* animation) {
  if (!animation) return;
  added_.emplace_back(animation);
  // Every animation of a scheduler is of its application, so the first that starts the timer names it.
  if (timer_->IsRunning()) return;
  timer_->SetApplication(animation->GetApplication());
  timer_->Start();
}

void AnimationScheduler::Remove(Animation* animation) {
  if (const auto found = std::ranges::find(added_, animation, &RefPtr<Animation>::get); found != added_.end()) {
    added_.erase(found);
    return;
  }
  for (Entry& entry : running_) entry.removed = entry.removed || entry.animation == animation;
}

void AnimationScheduler::Clear() {
  timer_->Stop();
  running_.clear();
  added_.clear();
}

void AnimationScheduler::OnTick() {
  std::erase_if(running_, [](const Entry& entry) { return entry.removed; });
  for (RefPtr<Animation>& animation : std::exchange(added_, {})) running_.push_back({std::move(animation)});
  if (running_.empty()) return timer_->Stop();

  // Listeners cannot add to the list, but they can clear it.
  for (size_t i = 0; i < running_.size(); ++i) {
    const bool stepped = RefPtr(running_[i].animation)->Tick();
    if (running_.empty()) return;
    running_[i].delayed = !stepped;
  }
  // An animation without frames counts as finished from the start, but has yet to end while it is delayed.
  std::erase_if(running_, [](const Entry& entry) { return !entry.delayed && entry.animation->IsFinished(); });
}

}  // namespace Kiv
