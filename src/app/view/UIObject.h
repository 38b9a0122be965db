#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/view/Anchors.h"
#include "app/view/EventListenerMap.h"
#include "foundation/Event.h"
#include "foundation/Geometry.h"
#include "foundation/KivData.h"
#include "foundation/Object.h"

namespace Kiv {

namespace Graphic {
class Canvas;
}
class Application;
class View;

/// The base of everything that has a place on the screen.
///
/// Whatever changes an object can reach a script through its events, or the host through a repaint request, and either
/// may do anything to the tree. The object holds itself meanwhile; a caller that goes on afterwards holds what it
/// needs. Getters, drawing and hit testing reach neither.
class UIObject : public Object {
 public:
  static constexpr const char* kTypeName = "UIObject";

  /// What a description says about any object.
  struct Attributes {
    KivSize size;
    uint8_t alpha = 255;
    uint8_t anchors = Anchors::kDefault;
    bool visible = true;
    bool enabled = true;
    KivRect margin;
  };

  // Every event passes its sender first. Points and rectangles are in the sender's own coordinates.
  using PlainEvent = Event<UIObject*>;
  /// The point, the MouseButton and the key flags.
  using ButtonEvent = Event<UIObject*, KivPoint, uint32_t, uint32_t>;
  /// The virtual-key code, the repeat count and the key message's flags.
  using KeyEvent = Event<UIObject*, uint32_t, uint32_t, uint32_t>;
  /// The value that listeners may change, and the value that it began as.
  using ValueEvent = Event<UIObject*, KivData&, const KivData&>;

  ButtonEvent click_event;
  ButtonEvent dbl_click_event;
  ButtonEvent mouse_down_event;
  ButtonEvent mouse_up_event;
  /// The point and the key flags.
  Event<UIObject*, KivPoint, uint32_t> mouse_move_event;
  PlainEvent mouse_hover_event;
  PlainEvent mouse_enter_event;
  PlainEvent mouse_leave_event;
  /// The point, the key flags and the turn in notches.
  Event<UIObject*, KivPoint, uint32_t, int32_t> mouse_wheel_event;
  KeyEvent key_down_event;
  KeyEvent key_up_event;
  Event<UIObject*, KivRect> invalidated_event;
  /// The view that the sender has just joined or left.
  Event<UIObject*, UIObject*> parent_changed_event;
  /// The child that came or went, or null when all went.
  Event<UIObject*, UIObject*> children_changed_event;
  /// The old and the new position.
  Event<UIObject*, KivPoint, KivPoint> move_event;
  /// The old and the new size.
  Event<UIObject*, KivSize, KivSize> resize_event;
  /// Whether the focus was gained.
  Event<UIObject*, bool> focus_changed_event;
  PlainEvent visible_changed_event;
  PlainEvent enabled_changed_event;
  PlainEvent selected_changed_event;
  ValueEvent get_value_event;
  ValueEvent set_value_event;
  /// The name of a controller's notification, its input, and the answer that listeners may give.
  Event<UIObject*, std::string_view, const KivData&, KivData&> custom_event;

  void AddEventListener(std::string_view event_name, const LuaRef& function) override;
  void RemoveEventListener(std::string_view event_name) override;

  /// Null once the application is gone.
  Application* GetApplication() const { return application_.get(); }
  void SetApplication(Application* application);

  const Attributes& GetAttributes() const { return attributes_; }
  /// Raises nothing and repaints nothing, so it is only for an object that is still being read from its description.
  void SetAttributes(const Attributes& attributes) { attributes_ = attributes; }

  // Geometry. A setter that is given the present value does nothing.

  KivPoint GetPos() const { return position_; }
  KivSize GetSize() const { return attributes_.size; }
  /// In the content coordinates of the parent.
  KivRect GetRect() const { return KivRect::At(position_, GetSize()); }
  /// In the object's own coordinates.
  KivRect GetBounds() const { return KivRect::At({}, GetSize()); }
  /// In the coordinates of the topmost ancestor.
  KivRect GetRootRect() const;
  KivRect GetMargin() const { return attributes_.margin; }
  uint8_t GetAnchors() const { return attributes_.anchors; }
  bool GetAutoSize() const { return auto_size_; }

  void SetPos(KivPoint position);
  /// A change of size, here or through SetRect or SetMargin, turns autosize off.
  void SetSize(KivSize size);
  /// Layouts pass false, so that their own placement does not come back to them.
  void SetRect(KivRect rect, bool update_margins);
  void SetMargin(KivRect margin, bool relayout);
  /// The object keeps its rectangle under the new anchors.
  void SetAnchors(uint8_t anchors);
  void SetAutoSize(bool auto_size);

  /// Has the parent's layout place this object, unless the parent batches its children.
  void ApplyParentLayout();
  /// Has the parent's layout derive the margins from the rectangle, under the same condition.
  void UpdateParentMargins();

  // State.

  uint8_t GetAlpha() const { return attributes_.alpha; }
  bool GetVisible() const { return attributes_.visible; }
  bool GetEnable() const { return attributes_.enabled; }
  bool GetSelected() const { return selected_; }
  /// Whether the flag is set on this object and on all its ancestors.
  bool IsVisible() const;
  bool IsEnabled() const;

  virtual void SetAlpha(uint8_t alpha);
  virtual void SetVisible(bool visible);
  /// Disabling first raises a mouse up and a mouse leave, so that listeners end a press or a hover.
  void SetEnable(bool enabled);
  void SetSelected(bool selected);

  // The tree.

  View* GetParent() const { return parent_; }
  KivObject* GetTreeOwner() const override;
  /// The topmost ancestor, or this object without a parent; null when that is no view.
  View* GetRoot() const;
  UIObject* GetNextSibling() const { return next_sibling_.get(); }
  UIObject* GetPrevSibling() const { return prev_sibling_; }
  /// The next object of the whole tree, parents before their children.
  UIObject* GetNextObject() const { return GetNextObjectWithin(nullptr); }
  /// The previous sibling, or else the parent.
  UIObject* GetPrevObject() const;
  /// This object as a view, or null.
  View* AsView() const;

  bool IsFocused() const;
  /// False when nothing changed.
  bool SetFocus(bool focus);

  // Values.

  virtual KivData GetValue();
  virtual void SetValue(const KivData& value);

  const std::string& GetMetadataType() const { return metadata_type_; }
  void SetMetadataType(std::string_view type) { metadata_type_ = type; }
  /// The value, inside one table for each metadata type from this object up to the root.
  virtual KivData GetMetadata();
  /// Takes the value from a table whose first key is this object's metadata type.
  virtual void SetMetadata(const KivData& metadata);

  // Painting.

  /// Draws what lies inside `clip`, in the object's own coordinates, and nothing outside it. The caller saves and
  /// restores the canvas. False when there was nothing to draw.
  virtual bool Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) = 0;
  /// `point` is in the content coordinates of the parent.
  virtual bool HitTest(KivPoint point) const;
  /// Drops what is only kept to draw faster.
  virtual void ReleaseCache() {}

  /// Asks for all of the object to be repainted.
  virtual void Update() { Invalidate(GetBounds()); }
  void Invalidate(KivRect rect);

  /// Collects invalidations until the last unlock, which sends their union if `flush` is set and else drops them.
  /// Both answer false at the limits of the count, 255 and 0. Native code uses an UpdateLockHolder.
  bool LockUpdate();
  bool UnlockUpdate(bool flush);
  bool IsUpdateLocked() const { return update_locks_ > 0; }

  // Raising events. Input goes to the object's hook first, and reaches listeners only if the object IsEnabled. Events
  // with a point reach them only if the hook did not handle it, and answer whether anyone did.

  bool FireClick(KivPoint point, uint32_t button, uint32_t keys);
  bool FireDblClick(KivPoint point, uint32_t button, uint32_t keys);
  bool FireMouseDown(KivPoint point, uint32_t button, uint32_t keys);
  bool FireMouseUp(KivPoint point, uint32_t button, uint32_t keys);
  bool FireMouseMove(KivPoint point, uint32_t keys);
  bool FireMouseWheel(KivPoint point, uint32_t keys, int32_t delta);
  void FireMouseHover();
  void FireMouseEnter();
  void FireMouseLeave();
  void FireKeyDown(uint32_t code, uint32_t repeats, uint32_t flags);
  void FireKeyUp(uint32_t code, uint32_t repeats, uint32_t flags);

  /// The listeners' answer, which is null when they gave none.
  KivData FireCustomEvent(std::string_view name, const KivData& in = {});

 protected:
  explicit UIObject(const char* type_name) : Object(type_name) {}

  /// `value` as the listeners of the get-value or the set-value event leave it.
  KivData RaiseGetValue(KivData value);
  KivData RaiseSetValue(const KivData& value);

  /// The alpha to draw with: the object's own, within its parent's.
  uint8_t CombineAlpha(uint8_t parent_alpha) const {
    return static_cast<uint8_t>((parent_alpha + 1) * GetAlpha() >> 8);
  }

  /// Called when autosize is turned on. An object that has a natural size passes it to TakeNaturalSize.
  virtual void ApplyAutoSize() {}
  /// Resizes the object without turning autosize off, and has the parent's layout place it again.
  void TakeNaturalSize(KivSize size);

  // The hooks that run before the listeners, with the object held.
  virtual bool HandleClick(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) { return false; }
  virtual bool HandleDblClick(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) { return false; }
  virtual bool HandleMouseDown(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) { return false; }
  virtual bool HandleMouseUp(KivPoint /*point*/, uint32_t /*button*/, uint32_t /*keys*/) { return false; }
  virtual bool HandleMouseMove(KivPoint /*point*/, uint32_t /*keys*/) { return false; }
  virtual bool HandleMouseWheel(KivPoint /*point*/, uint32_t /*keys*/, int32_t /*delta*/) { return false; }
  virtual void HandleMouseLeave() {}
  virtual void HandleKeyDown(uint32_t /*code*/, uint32_t /*repeats*/, uint32_t /*flags*/) {}
  virtual void HandleKeyUp(uint32_t /*code*/, uint32_t /*repeats*/, uint32_t /*flags*/) {}
  virtual void HandleFocusChanged(bool /*gained*/) {}
  // These three have what the object covers, and covered, repainted.
  virtual void HandleInvalidate(const KivRect& rect);
  virtual void HandleMove(KivPoint old_position, KivPoint new_position);
  virtual void HandleResize(KivSize old_size, KivSize new_size);

 private:
  friend class View;

  // The same as GetNextObject, but ending with the descendants of `top`.
  UIObject* GetNextObjectWithin(const UIObject* top) const;

  template <auto Operation>
  void CallParentLayout();
  // Has `rect`, in the object's own coordinates, repainted by whoever draws the object. No lock of its own holds it up.
  void InvalidateOutside(const KivRect& rect);
  // Takes what the update lock collected and then dropped. Nobody is asked to repaint it, but every picture kept of the
  // place, the object's own and those of the ancestors that draw it, is out of date there all the same.
  void DropInvalidation(KivRect rect);

  KivData RaiseOnCopy(const ValueEvent& event, const KivData& value);
  // With `until_departed`, a listener that takes the object out of its tree, or disables it, ends the raise: the object
  // has heard that its press and its hover ended, and no later listener may take either up again. One that only moves
  // it within its tree, as to bring it to the front, ends nothing: it is still under the pointer.
  template <auto Hook, bool until_departed = false, class... Args>
  bool FireRouted(Event<UIObject*, Args...>& event, Args... args);
  // Whether a listener has since taken the object out of the tree that `root` tops, or disabled it.
  bool HasDeparted(const View* root) const { return GetRoot() != root || !IsEnabled(); }
  // The caller holds the object.
  void FireMove(KivPoint old_position, KivPoint new_position);
  void FireResize(KivSize old_size, KivSize new_size);
  void FireFocusChanged(bool gained);

  // What a parent reads of every child to draw or hit test comes first, so that it shares a cache line. A parent owns
  // its first child and each child the next; the links back are cleared when a child is unlinked.
  RefPtr<UIObject> next_sibling_;
  KivPoint position_;
  Attributes attributes_;
  View* parent_ = nullptr;
  UIObject* prev_sibling_ = nullptr;

  bool is_view_ = false;
  bool selected_ = false;
  bool auto_size_ = false;
  bool disabling_ = false;
  uint8_t update_locks_ = 0;
  KivRect pending_dirty_;
  std::string metadata_type_;
  WeakPtr<Application> application_;
  EventListenerMap script_listeners_;
};

/// Holds an object and its update lock for a scope.
class UpdateLockHolder {
 public:
  /// What becomes of the collected invalidations.
  enum Ending { kFlush, kDiscard };

  explicit UpdateLockHolder(UIObject& object, Ending ending = kFlush)
      : object_(&object), ending_(ending), locked_(object.LockUpdate()) {}
  UpdateLockHolder(const UpdateLockHolder&) = delete;
  UpdateLockHolder& operator=(const UpdateLockHolder&) = delete;
  ~UpdateLockHolder();

 private:
  const RefPtr<UIObject> object_;
  const Ending ending_;
  const bool locked_;
};

}  // namespace Kiv
