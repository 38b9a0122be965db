#pragma once

#include <cstdint>

#include "app/animation/Animation.h"
#include "app/view/UIObject.h"

namespace Kiv {

/// A tween of one property of an object, which it holds.
class UIObjectAnimation : public TweenAnimation {
 public:
  static constexpr const char* kTypeName = "UIObjectAnimation";

  /// Null is allowed. False when it is the target already.
  bool Bind(UIObject* target);

 protected:
  using TweenAnimation::TweenAnimation;

  /// Gives the held target the value of the present frame.
  virtual void Apply(UIObject& target) = 0;
  /// A view that only moves is layered meanwhile, so that its content is not drawn again for every frame.
  virtual bool OnlyMoves() const { return false; }

 private:
  void OnFrame() final;
  void OnEnd() final;

  HolderPtr<UIObject> target_{*this};
};

class AlphaAnimation final : public UIObjectAnimation {
 public:
  static constexpr const char* kTypeName = "AlphaAnimation";

  AlphaAnimation() : UIObjectAnimation(kTypeName) {}

  void SetStart(uint8_t alpha) { start_ = alpha; }
  void SetEnd(uint8_t alpha) { end_ = alpha; }

 private:
  void Apply(UIObject& target) override;

  uint8_t start_ = 0;
  uint8_t end_ = 255;
};

class PosAnimation final : public UIObjectAnimation {
 public:
  static constexpr const char* kTypeName = "PosAnimation";

  PosAnimation() : UIObjectAnimation(kTypeName) {}

  void SetStart(KivPoint position) { start_ = position; }
  void SetEnd(KivPoint position) { end_ = position; }

 private:
  void Apply(UIObject& target) override;
  bool OnlyMoves() const override { return true; }

  KivPoint start_;
  KivPoint end_;
};

class SizeAnimation final : public UIObjectAnimation {
 public:
  static constexpr const char* kTypeName = "SizeAnimation";

  SizeAnimation() : UIObjectAnimation(kTypeName) {}

  void SetStart(KivSize size) { start_ = size; }
  void SetEnd(KivSize size) { end_ = size; }

 private:
  void Apply(UIObject& target) override;

  KivSize start_;
  KivSize end_;
};

class RectAnimation final : public UIObjectAnimation {
 public:
  static constexpr const char* kTypeName = "RectAnimation";

  RectAnimation() : UIObjectAnimation(kTypeName) {}

  void SetStart(KivRect rect) { start_ = rect; }
  void SetEnd(KivRect rect) { end_ = rect; }

 private:
  void Apply(UIObject& target) override;
  bool OnlyMoves() const override { return start_.Size() == end_.Size(); }

  KivRect start_;
  KivRect end_;
};

}  // namespace Kiv
