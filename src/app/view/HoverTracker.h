#pragma once

#include "app/animation/Timer.h"
#include "foundation/WeakPtr.h"

namespace Kiv {

class UIObject;

/// Raises one mouse hover on the object that the mouse entered last, once it has stayed there for a moment.
class HoverTracker final : public Weakable {
 public:
  static HoverTracker& GetInstance();

  void Start(UIObject& object);
  /// Does nothing unless `object` is the one being waited on.
  void Cancel(const UIObject& object);

 private:
  HoverTracker();

  void OnTimer();

  WeakPtr<UIObject> candidate_;
  const RefPtr<Timer> timer_ = MakeRef<Timer>();
};

}  // namespace Kiv
