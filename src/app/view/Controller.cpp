/*
 * Relays a view's events to the virtual methods of a controller. Attach connects them to a fresh
 * Attachment, whose Forward holds controller and view during each call; the Handle methods then
 * drop the sender, drive the tooltip where the event concerns it, and call the matching hook.
 * Detach cuts all these connections at once by clearing the attachment's controller.
 */
#include "app/view/Controller.h"

#include "app/Application.h"
#include "app/view/ToolTips.h"
#include "app/view/View.h"

namespace Kiv {

Controller::Controller(const char* type_name) : Object(type_name) {}

// Defined here because destroying the tooltip member needs the complete ToolTips type, which the
// header only declares.
Controller::~Controller() = default;

// Checks both directions, since a view that has another controller by now does not own this one.
KivObject* Controller::GetTreeOwner() const {
  View* const view = view_.get();
  return view && view->GetController() == this ? view : nullptr;
}

bool Controller::Attach(Application* application, View* view) {
  // Detaching runs OnDetach, which may drop the last other reference to either object.
  const RefPtr self(this);
  const RefPtr held(view);
  Detach(GetView());
  if (!view) return false;

  view_ = view;
  application_ = application;
  // Must exist before the first Listen, which connects nothing without it. A new one for each
  // attachment keeps connections of a former view dead.
  attachment_ = MakeRef<Attachment>();
  attachment_->controller = this;
  Listen<&Controller::HandleClick>(view->click_event);
  Listen<&Controller::HandleMouseDown>(view->mouse_down_event);
  Listen<&Controller::HandleMouseUp>(view->mouse_up_event);
  Listen<&Controller::HandleMouseMove>(view->mouse_move_event);
  Listen<&Controller::HandleMouseHover>(view->mouse_hover_event);
  // Connected straight to the hook, as entering does nothing to the tooltip.
  Listen<&Controller::OnMouseEnter>(view->mouse_enter_event);
  Listen<&Controller::HandleMouseLeave>(view->mouse_leave_event);
  Listen<&Controller::HandleMove>(view->move_event);
  Listen<&Controller::HandleResize>(view->resize_event);
  // Comes last, so that an override finds the view set and can call Listen itself.
  OnAttach(application);
  return true;
}

bool Controller::Detach(View* view) {
  if (!view || view_ != view) return false;
  const RefPtr self(this);
  const RefPtr held(view);
  OnDetach();
  // A raise in progress may be holding the attachment.
  if (const RefPtr attachment = std::move(attachment_)) attachment->controller = nullptr;
  view_ = nullptr;
  return true;
}

void Controller::OnAttach(Application*) {
  if (const RefPtr tips = GetToolTipsView()) GetToolTips().PrepareView(*tips);
}

// Answers with the base class because Forward is compiled in the header, where View is incomplete.
RefPtr<Object> Controller::HoldView() const { return GetView(); }

void Controller::HandleClick(UIObject*, KivPoint point, uint32_t button, uint32_t keys) {
  OnClick(point, button, keys);
}

// Showing or hiding the tooltip reaches its listeners, which may detach the controller.
void Controller::HandleMouseDown(UIObject*, KivPoint point, uint32_t button, uint32_t keys) {
  HideToolTips();
  if (view_) OnMouseDown(point, button, keys);
}

void Controller::HandleMouseUp(UIObject*, KivPoint point, uint32_t button, uint32_t keys) {
  OnMouseUp(point, button, keys);
}

void Controller::HandleMouseMove(UIObject*, KivPoint point, uint32_t keys) {
  MoveToolTips(point);
  OnMouseMove(point, keys);
}

void Controller::HandleMouseHover() {
  ShowToolTips();
  if (view_) OnMouseHover();
}

void Controller::HandleMouseLeave() {
  HideToolTips();
  if (view_) OnMouseLeave();
}

void Controller::HandleMove(UIObject*, KivPoint old_position, KivPoint new_position) {
  OnMove(old_position, new_position);
}

void Controller::HandleResize(UIObject*, KivSize old_size, KivSize new_size) { OnResize(old_size, new_size); }

// Looked up on each use, so a tooltip child that is added or replaced later is found.
RefPtr<View> Controller::GetToolTipsView() const { return view_ ? view_->FindChildView("ToolTips") : nullptr; }

// Callers look for the child first, so a view without one never makes this object.
ToolTips& Controller::GetToolTips() {
  if (!tool_tips_) tool_tips_ = MakeRef<ToolTips>();
  return *tool_tips_;
}

void Controller::ShowToolTips() {
  if (const RefPtr tips = GetToolTipsView()) GetToolTips().Show(*tips);
}

void Controller::HideToolTips() {
  if (const RefPtr tips = GetToolTipsView()) GetToolTips().Hide(*tips);
}

void Controller::MoveToolTips(KivPoint point) {
  if (GetToolTipsView()) GetToolTips().SetCursorPos(point);
}

}  // namespace Kiv
