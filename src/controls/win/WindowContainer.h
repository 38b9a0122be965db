#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "controls/TopLevelContainer.h"
#include "controls/win/DibSurface.h"
#include "graphics/Canvas.h"

namespace Kiv {

/// A layered popup window of the class "KivWin" that shows its root view with per-pixel alpha. The whole window is
/// client area: the view draws any frame it wants, and dragging its background moves the window.
///
/// Each message holds the container, so a handler may destroy the window or drop the last reference from inside any
/// of them. A container that is destroyed with its window still open destroys the window, unannounced.
class WindowContainer final : public TopLevelContainer {
 public:
  WindowContainer() = default;
  ~WindowContainer() override;

  bool Create(const KivRect& rect) override;
  void Destroy() override;
  void* GetHandle() const override { return window_; }
  void Show() override;
  void Hide() override;
  KivRect GetRect() const override;
  void SetRect(const KivRect& rect) override;
  void SetPos(KivPoint position) override;
  void SetSize(KivSize size) override;
  KivPoint ScreenToClient(KivPoint point) const override;
  KivPoint ClientToScreen(KivPoint point) const override;

  void SetTitle(std::string_view title) override;
  void SetResizeBorder(const KivRect& border) override { border_ = border; }
  void SetMaxSize(KivSize size) override;
  void SetMinSize(KivSize size) override;
  void SetAllowClose(bool allow) override { allow_close_ = allow; }
  bool IsTopMost() const override;
  void SetTopMost(bool top_most) override;
  void SetForeground() override;
  void BeginDragOrResize(KivPoint point) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  /// The result of a message that is handled here, or empty for the system's default.
  std::optional<LRESULT> ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool HasWindow() const { return window_ && IsWindow(window_); }

  void Invalidate(const KivRect& rect) override;
  void SyncToRootView() override;

  void Paint();
  void PaintDirty();
  void UpdateLayered(const KivRect& dirty) const;
  void Resize();
  void MouseMove(KivPoint point, WPARAM keys);
  void ButtonDown(KivPoint point, uint32_t button, uint32_t keys);
  void ButtonUp(KivPoint point, uint32_t button, uint32_t keys);
  void EndReleasedPresses();
  void LeaveIfMouseGone();
  void FireActivate(bool active);
  void ApplyLimits(MINMAXINFO& info) const;
  void FollowWorkArea();
  std::optional<LRESULT> ForwardToTextBox(UINT message, WPARAM wparam, LPARAM lparam);
  /// Brings the window within one limit, by growing or shrinking it.
  template <class Choose>
  void EnforceLimit(KivSize limit, Choose choose);

  HWND window_ = nullptr;
  std::unique_ptr<Graphic::Canvas> canvas_;
  RefPtr<Graphic::Bitmap> bitmap_;
  DibSurface surface_;
  KivRect dirty_;
  KivRect border_;
  SizeLimits limits_;
  HCURSOR resize_cursor_ = nullptr;
  WeakPtr<UIObject> saved_focus_;
  bool allow_close_ = true;
  bool mouse_inside_ = false;
  bool tracking_leave_ = false;

  // The buttons whose press the tree has heard, and whose release it has yet to hear, while the thread's key state
  // holds them down. A release that the key state shows and this window never had was taken by a modal loop.
  uint32_t pressed_buttons_ = 0;
  // How deep the handling of presses is nested.
  int pressing_ = 0;
};

}  // namespace Kiv
