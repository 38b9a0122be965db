#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "foundation/Event.h"
#include "foundation/Geometry.h"
#include "foundation/KivData.h"
#include "foundation/Object.h"

namespace Kiv {

class Application;
class ToolTips;
class UIObject;
class View;

/// Gives a view behaviour. It turns the view's events into virtual calls, and drives the view's tooltip: a child view
/// named "ToolTips". The view owns its controller, but a script may keep it for longer.
class Controller : public Object {
 public:
  /// Takes the attributes of the description's element, as a table of strings, after the controller is attached.
  virtual void LoadAttributes(const KivData& /*attributes*/) {}

  /// Called by View::SetController. Attach leaves a former view first, and answers false for null; Detach answers
  /// false for any view but the attached one.
  bool Attach(Application* application, View* view);
  bool Detach(View* view);

  /// Null while detached, and once the view or the application is gone.
  View* GetView() const { return view_.get(); }
  Application* GetApplication() const { return application_.get(); }

  /// The view, while it owns the controller.
  KivObject* GetTreeOwner() const override;

 protected:
  explicit Controller(const char* type_name);
  ~Controller() override;

  /// Connects a member of the derived class to any event, until the controller is detached. It is called only while
  /// there is a view, with the controller and the view held, and takes all of the event's arguments or none.
  template <auto Member, class... Args>
  void Listen(Event<Args...>& event) {
    if (attachment_) event.template Connect<&Attachment::Forward<Member, Args...>>(attachment_.get());
  }

  /// An override calls this first, which prepares the tooltip.
  virtual void OnAttach(Application* application);
  /// The view and the connections are still there. Not called when the view is destroyed.
  virtual void OnDetach() {}

  // The view's events, under the same promise as Listen gives.
  virtual void OnClick(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) {}
  virtual void OnMouseDown(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) {}
  virtual void OnMouseUp(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) {}
  virtual void OnMouseMove(KivPoint /*point*/, uint32_t /*keys*/) {}
  virtual void OnMouseHover() {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMove(KivPoint /*old_position*/, KivPoint /*new_position*/) {}
  virtual void OnResize(KivSize /*old_size*/, KivSize /*new_size*/) {}

 private:
  // The target of all connections of one attachment, so that they end together.
  struct Attachment final : RefCounted {
    template <auto Member, class... Args>
    void Forward(Args... args) {
      const RefPtr<Controller> held = controller.Lock();
      const RefPtr<Object> view = held ? held->HoldView() : nullptr;
      if (!view) return;
      auto* const target = AsClassOf(Member, held.get());
      if constexpr (std::is_invocable_v<decltype(Member), decltype(target)>) {
        std::invoke(Member, target);
      } else {
        std::invoke(Member, target, args...);
      }
    }

    WeakPtr<Controller> controller;
  };

  template <class Class, class Function>
  static Class* AsClassOf(Function Class::*, Controller* controller) {
    return static_cast<Class*>(controller);
  }

  RefPtr<Object> HoldView() const;

  void HandleClick(UIObject* sender, KivPoint point, uint32_t button, uint32_t keys);
  void HandleMouseDown(UIObject* sender, KivPoint point, uint32_t button, uint32_t keys);
  void HandleMouseUp(UIObject* sender, KivPoint point, uint32_t button, uint32_t keys);
  void HandleMouseMove(UIObject* sender, KivPoint point, uint32_t keys);
  void HandleMouseHover();
  void HandleMouseLeave();
  void HandleMove(UIObject* sender, KivPoint old_position, KivPoint new_position);
  void HandleResize(UIObject* sender, KivSize old_size, KivSize new_size);

  RefPtr<View> GetToolTipsView() const;
  ToolTips& GetToolTips();
  void ShowToolTips();
  void HideToolTips();
  void MoveToolTips(KivPoint point);

  WeakPtr<View> view_;
  WeakPtr<Application> application_;
  RefPtr<Attachment> attachment_;
  RefPtr<ToolTips> tool_tips_;
};

}  // namespace Kiv
