#pragma once

#include <cstdint>
#include <string_view>

#include "app/view/View.h"

namespace Kiv {

/// The surface that shows one root view: it hands input to the tree, turns the tree's invalidations into repaint
/// requests, and draws the tree when the surface is painted. Points and rectangles are in the root view's coordinates
/// unless they are said to be the surface's own.
class Container : public Object {
 public:
  // The surface itself, in the coordinates of whatever it lies in.
  virtual bool Create(const KivRect& rect) = 0;
  virtual void Destroy() = 0;
  /// The native window, or null.
  virtual void* GetHandle() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual KivRect GetRect() const = 0;
  virtual void SetRect(const KivRect& rect) = 0;
  KivPoint GetPos() const { return GetRect().Origin(); }
  virtual void SetPos(KivPoint position) = 0;
  KivSize GetSize() const { return GetRect().Size(); }
  virtual void SetSize(KivSize size) = 0;
  virtual KivPoint ScreenToClient(KivPoint point) const = 0;
  virtual KivPoint ClientToScreen(KivPoint point) const = 0;

  View* GetRootView() const { return root_.get(); }
  /// False when it is the present one.
  bool SetRootView(View* view);

  /// Draws the tree into `rect` of the canvas, whose origin is the root view's.
  void Draw(Graphic::Canvas& canvas, const KivRect& rect);
  /// Sends what was invalidated during the application's update batch.
  void FlushInvalidate();

  // These three act on the root view: its name, its metadata and its size.
  void SetID(std::string_view id);
  void SetData(const KivData& data);
  void SetRootSize(KivSize size);

  // Input, which is dropped unless the root view is enabled and visible. All that one event invalidates is sent as one
  // rectangle. Those with a point answer whether a listener heard it.

  bool OnMouseDown(KivPoint point, uint32_t button, uint32_t keys);
  bool OnMouseUp(KivPoint point, uint32_t button, uint32_t keys);
  /// Raised once for a press, and only on the view that was pressed.
  bool OnClick(KivPoint point, uint32_t button, uint32_t keys);
  /// The press has ended without a release reaching the surface, as when a modal loop has taken it: the tree hears
  /// the release, and no click follows.
  bool OnPressEnded(KivPoint point, uint32_t button, uint32_t keys);
  bool OnDblClick(KivPoint point, uint32_t button, uint32_t keys);
  bool OnMouseMove(KivPoint point, uint32_t keys);
  /// Goes to the focus object when nothing under the mouse handles it.
  bool OnMouseWheel(KivPoint point, uint32_t keys, int32_t delta);
  void OnMouseEnter();
  void OnMouseLeave();
  void OnKeyDown(uint32_t code, uint32_t repeats, uint32_t flags);
  void OnKeyUp(uint32_t code, uint32_t repeats, uint32_t flags);

 protected:
  Container() : Object("") {}

  /// Asks the surface to repaint `rect`.
  virtual void Invalidate(const KivRect& rect) = 0;
  /// Brings the surface to the root view's rectangle.
  virtual void SyncToRootView() = 0;

 private:
  template <class Raise>
  auto Deliver(Raise raise);
  bool TakeCapture(View& root, KivPoint point);

  void OnRootInvalidate(UIObject* root, KivRect rect);
  void OnRootResize();

  RefPtr<View> root_;
  // The deepest view under the last press.
  WeakPtr<View> captured_;
  KivRect pending_;
};

}  // namespace Kiv
