#pragma once

#include <optional>
#include <string_view>

#include "app/view/Container.h"

namespace Kiv {

/// The sizes that a window may have. A negative side is no limit.
struct SizeLimits {
  KivSize min{-1, -1};
  KivSize max{-1, -1};
};

/// A container that is a window on the desktop. It lies in screen coordinates, and the window ends with it at the
/// latest. While there is no window, before Create, after Destroy or because the system gave none, what concerns the
/// window does nothing.
///
/// Almost any operation sends the window messages, which reach scripts, so the caller holds the container.
class TopLevelContainer : public Container {
 public:
  using PlainEvent = Event<TopLevelContainer*>;

  /// The window is gone.
  PlainEvent destroyed_event;
  /// The user wants to close the window. It closes afterwards, if that is allowed by then.
  PlainEvent close_event;
  PlainEvent size_move_start_event;
  PlainEvent size_move_end_event;
  /// Whether the window has become the active one.
  Event<TopLevelContainer*, bool> activate_event;

  virtual void SetTitle(std::string_view title) = 0;
  /// The widths of the four strips along the edges at which dragging resizes the window.
  virtual void SetResizeBorder(const KivRect& border) = 0;
  /// Both resize a window that is beyond the new limit.
  virtual void SetMaxSize(KivSize size) = 0;
  virtual void SetMinSize(KivSize size) = 0;
  virtual void SetAllowClose(bool allow) = 0;
  virtual bool IsTopMost() const = 0;
  virtual void SetTopMost(bool top_most) = 0;
  virtual void SetForeground() = 0;

  /// Lets the mouse, whose left button went down at `point`, move or resize the window. Returns once it is released,
  /// and the press has ended then: the tree hears the release, and no click.
  virtual void BeginDragOrResize(KivPoint point) = 0;
};

/// What the system's side of the seam gives the Window controller.
namespace Desktop {

/// A container whose window has yet to be created.
RefPtr<TopLevelContainer> MakeContainer();

/// The part of the main screen that windows may cover; empty when there is no screen.
std::optional<KivRect> GetWorkArea();

/// Asks the host's message loop to end, with the exit code 0.
void QuitMessageLoop();

}  // namespace Desktop
}  // namespace Kiv
