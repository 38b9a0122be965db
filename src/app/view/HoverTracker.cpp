/*
 * Waits on one candidate at a time with a single shared timer. Start replaces the candidate and
 * begins the wait afresh, and the first tick ends it.
 */
#include "app/view/HoverTracker.h"

#include "app/view/UIObject.h"

namespace Kiv {
namespace {

constexpr uint32_t kHoverDelay = 200;

}  // namespace

HoverTracker& HoverTracker::GetInstance() {
  // Never destroyed: views may outlive static objects.
  static HoverTracker* const instance = new HoverTracker;
  return *instance;
}

HoverTracker::HoverTracker() {
  timer_->SetInterval(kHoverDelay);
  timer_->tick_event.Connect<&HoverTracker::OnTimer>(this);
}

void HoverTracker::Start(UIObject& object) {
  candidate_ = &object;
  timer_->Stop();
  timer_->SetApplication(object.GetApplication());
  timer_->Start();
}

void HoverTracker::Cancel(const UIObject& object) {
  // A late Cancel for an object left earlier must not end its successor's wait.
  if (candidate_ != &object) return;
  candidate_ = nullptr;
  timer_->Stop();
}

void HoverTracker::OnTimer() {
  // Stopped before the hover is raised, so that a listener that calls Start leaves the timer
  // running.
  timer_->Stop();
  if (candidate_) candidate_->FireMouseHover();
}

}  // namespace Kiv
