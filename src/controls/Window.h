#pragma once

#include <optional>
#include <string_view>

#include "app/view/Controller.h"
#include "controls/TopLevelContainer.h"

namespace Kiv {

/// Gives its view a window of its own, which is hidden at first and follows the view's position, size and visibility.
/// Dragging the view's background moves the window, and a click on the child "CloseButton" closes it.
///
/// The view raises the custom events "OnActivate" (with a boolean), "OnDragStart", "OnDragEnd" and "OnClose". A boolean
/// answer to the last decides whether the user may close the window, until another is given.
///
/// The application owns the window, as the container of one of its root views, so the window ends with either. A
/// controller that is replaced closes its window unannounced, and the view's next controller opens one of its own: the
/// view's element can give a view made from a template a controller of its own in place of the template's.
class Window final : public Controller {
 public:
  static constexpr const char* kTypeName = "Window";

  Window() : Controller(kTypeName) {}

  /// Reads "caption", "border", "maxsize", "minsize" and "main". The end of a main window ends the message loop.
  void LoadAttributes(const KivData& attributes) override;

  /// Both bring the window to the state that the view and the application ask for, so neither overrules those.
  void ShowWindow();
  void HideWindow();
  /// Destroys the window without raising "OnClose". Showing it or setting anything on it then makes a new one.
  void CloseWindow();

  void SetCaption(std::string_view caption);
  void SetForegroundWindow();
  bool IsTopMost() const;
  void SetTopMost(bool top_most);

  /// These limit what the user can do. A size that is given to the view is limited by the attributes alone.
  void SetMaxSize(KivSize size);
  void SetMinSize(KivSize size);

 private:
  void OnAttach(Application* application) override;
  void OnDetach() override;
  void OnMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  void OnMove(KivPoint old_position, KivPoint new_position) override;
  void OnResize(KivSize old_size, KivSize new_size) override;

  /// Makes the window if there is none. Null without a view and an application, once the application has ended, and
  /// when another container shows it.
  RefPtr<TopLevelContainer> GetContainer();
  void OpenContainer(Application& application, View& view);

  void OnVisibleChanged();
  void OnCloseRequest(TopLevelContainer* sender);
  void OnActivate(TopLevelContainer* sender, bool active);
  void OnDragStart(TopLevelContainer* sender);
  void OnDragEnd(TopLevelContainer* sender);
  void OnContainerDestroyed(TopLevelContainer* sender);

  WeakPtr<TopLevelContainer> container_;
  SizeLimits limits_;
  // What the limits made of the last size that was asked for.
  std::optional<KivSize> granted_size_;
  bool main_ = false;
};

}  // namespace Kiv
