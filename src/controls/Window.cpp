#include "controls/Window.h"

#include <algorithm>

#include "app/Application.h"
#include "app/description/Attributes.h"
#include "app/view/NormalLayout.h"
#include "app/view/View.h"
#include "controls/TextBox.h"

namespace Kiv {
namespace {

constexpr std::string_view kCloseButtonName = "CloseButton";

constexpr std::string_view kOnActivate = "OnActivate";
constexpr std::string_view kOnClose = "OnClose";
constexpr std::string_view kOnDragStart = "OnDragStart";
constexpr std::string_view kOnDragEnd = "OnDragEnd";

// The maximum is compared with what was asked for, so a minimum above the maximum wins unless the request exceeds both.
int32_t ClampSide(int32_t wanted, int32_t min, int32_t max) {
  int32_t side = wanted;
  if (min >= 0) side = std::max(side, min);
  if (max >= 0 && wanted > max) side = max;
  return side;
}

// The deepest object under a point of the root, found as a press finds it.
const UIObject* FindPressedObject(const View& root, KivPoint point) {
  const View* view = &root;
  while (const UIObject* const child = view->ChildAtPoint(point)) {
    point = child->GetParent() == view ? point + view->GetRelativePos() - child->GetPos()
                                       : point + view->GetRootRect().Origin() - child->GetRootRect().Origin();
    view = ObjectCast<View>(child);
    if (!view) return child;
  }
  return view;
}

}  // namespace

void Window::LoadAttributes(const KivData& attributes) {
  const RefPtr container = GetContainer();
  if (!container) return;
  const auto text = [&](std::string_view name) { return attributes.GetMember(name).GetString(); };

  container->SetTitle(text("caption"));
  int32_t border[4];
  if (ScanIntegers(text("border"), ',', border) == 4) {
    container->SetResizeBorder({border[0], border[1], border[2], border[3]});
  }
  if (const std::optional<KivSize> max = ParseSize(text("maxsize"))) {
    limits_.max = *max;
    container->SetMaxSize(*max);
  }
  if (const std::optional<KivSize> min = ParseSize(text("minsize"))) {
    limits_.min = *min;
    container->SetMinSize(*min);
  }
  if (text("main") == "true") main_ = true;
}

void Window::ShowWindow() {
  if (const RefPtr container = GetContainer()) container->Show();
}

void Window::HideWindow() {
  if (const RefPtr container = GetContainer()) container->Hide();
}

void Window::CloseWindow() {
  if (const RefPtr container = GetContainer()) container->Destroy();
}

void Window::SetCaption(std::string_view caption) {
  if (const RefPtr container = GetContainer()) container->SetTitle(caption);
}

void Window::SetForegroundWindow() {
  if (const RefPtr container = GetContainer()) container->SetForeground();
}

bool Window::IsTopMost() const {
  const RefPtr container = container_.Lock();
  return container && container->IsTopMost();
}

void Window::SetTopMost(bool top_most) {
  const RefPtr container = GetContainer();
  if (!container || container->IsTopMost() == top_most) return;
  if (top_most) container->SetForeground();
  container->SetTopMost(top_most);
}

void Window::SetMaxSize(KivSize size) {
  if (const RefPtr container = GetContainer()) container->SetMaxSize(size);
}

void Window::SetMinSize(KivSize size) {
  if (const RefPtr container = GetContainer()) container->SetMinSize(size);
}

void Window::OnAttach(Application* application) {
  Controller::OnAttach(application);
  View* const view = GetView();
  if (!view) return;
  Listen<&Window::OnVisibleChanged>(view->visible_changed_event);
  GetContainer();
  // The window may have been closed meanwhile, and the view taken apart.
  if (GetView() != view) return;
  if (View* const close_button = view->FindChildView(kCloseButtonName)) {
    Listen<&Window::CloseWindow>(close_button->click_event);
  }
}

// Nothing of this controller's window is for the next one: its caption, borders, limits, the answer of "OnClose", and
// whether it ends the message loop. So the window closes, and neither "OnClose" nor the end of a main window follows.
void Window::OnDetach() {
  const RefPtr container = container_.Lock();
  if (!container) return;
  container_ = nullptr;
  granted_size_.reset();
  const RefPtr view = GetView();
  if (const RefPtr application = GetApplication();
      application && application->GetContainer(view.get()) == container.get()) {
    application->RemoveRootView(view.get());
  }
  container->SetRootView(nullptr);
  container->Destroy();
}

// A text box leaves a press to its listeners, but it keeps the drag that follows for selecting text.
void Window::OnMouseDown(KivPoint point, uint32_t button, uint32_t) {
  if (button != 1 || ObjectCast<TextBox>(FindPressedObject(*GetView(), point))) return;
  if (const RefPtr container = GetContainer()) container->BeginDragOrResize(point);
}

void Window::OnMove(KivPoint, KivPoint new_position) {
  if (const RefPtr container = GetContainer()) container->SetPos(new_position);
}

// The window answers a new size with a resize of the view, which comes back here. A size that this has granted
// already is taken as it is, so that limits that contradict each other cannot make the two resize each other for ever.
void Window::OnResize(KivSize, KivSize new_size) {
  const RefPtr container = GetContainer();
  if (!container) return;
  if (granted_size_ == new_size) {
    container->SetSize(new_size);
    return;
  }
  const KivSize granted{ClampSide(new_size.width, limits_.min.width, limits_.max.width),
                        ClampSide(new_size.height, limits_.min.height, limits_.max.height)};
  granted_size_ = granted;
  container->SetSize(granted);
}

RefPtr<TopLevelContainer> Window::GetContainer() {
  if (RefPtr container = container_.Lock()) return container;
  const RefPtr view = GetView();
  const RefPtr application = GetApplication();
  if (!view || !application || application->HasEnded() || application->GetContainer(view.get())) return nullptr;
  OpenContainer(*application, *view);
  return container_.Lock();
}

void Window::OpenContainer(Application& application, View& view) {
  const RefPtr<TopLevelContainer> container = Desktop::MakeContainer();
  container_ = container;
  container->Create(view.GetRect());
  Listen<&Window::OnCloseRequest>(container->close_event);
  Listen<&Window::OnContainerDestroyed>(container->destroyed_event);
  Listen<&Window::OnDragStart>(container->size_move_start_event);
  Listen<&Window::OnDragEnd>(container->size_move_end_event);
  Listen<&Window::OnActivate>(container->activate_event);

  if (const std::optional<KivRect> work_area = Desktop::GetWorkArea()) {
    NormalLayout().PlaceChild(*work_area, view);
  }
  container->SetRootView(&view);
  // The table owns the container from here on. A window that is gone by now makes none, and one of an application
  // that has ended meanwhile closes again.
  if (container_ == container.get() && !application.AddRootView(&view, container.get())) container->Destroy();
}

void Window::OnVisibleChanged() {
  const RefPtr container = GetContainer();
  if (!container) return;
  GetView()->GetVisible() ? container->Show() : container->Hide();
}

void Window::OnCloseRequest(TopLevelContainer* sender) {
  if (sender != container_.get()) return;
  const RefPtr<TopLevelContainer> container(sender);
  const KivData answer = GetView()->FireCustomEvent(kOnClose);
  if (answer.IsBool()) container->SetAllowClose(answer.GetBool());
}

void Window::OnActivate(TopLevelContainer* sender, bool active) {
  if (sender == container_.get()) GetView()->FireCustomEvent(kOnActivate, KivData(active));
}

void Window::OnDragStart(TopLevelContainer* sender) {
  if (sender == container_.get()) GetView()->FireCustomEvent(kOnDragStart);
}

void Window::OnDragEnd(TopLevelContainer* sender) {
  if (sender == container_.get()) GetView()->FireCustomEvent(kOnDragEnd);
}

// The raiser holds the container, and Listen holds this controller and its view, while the table lets go of them.
void Window::OnContainerDestroyed(TopLevelContainer* sender) {
  if (sender != container_.get()) return;
  const bool main = main_;
  const RefPtr<TopLevelContainer> container(sender);
  const RefPtr<View> view = GetView();
  if (const RefPtr application = GetApplication()) {
    if (application->GetContainer(view.get()) == container.get()) application->RemoveRootView(view.get());
  }
  container->SetRootView(nullptr);
  container_ = nullptr;
  granted_size_.reset();
  if (main) Desktop::QuitMessageLoop();
}

}  // namespace Kiv
