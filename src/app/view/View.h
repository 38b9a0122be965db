#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/view/Controller.h"
#include "app/view/Layout.h"
#include "app/view/SurfaceCache.h"
#include "app/view/Texture.h"
#include "app/view/UIObject.h"

namespace Kiv {

/// The object that holds others: it places them with its layout, draws them over its textures, last child on top, and
/// hands them the mouse. A controller gives it behaviour.
///
/// The view at the top of a tree also keeps the focus, and draws and hit tests the floating views above all others.
class View final : public UIObject {
 public:
  static constexpr const char* kTypeName = "View";

  /// How many levels a tree may have. Drawing, routing, invalidation and destruction recurse once for each.
  static constexpr int kMaxDepth = 128;

  View();
  ~View() override;

  /// Marks one of an application's root views, which cannot become a child.
  void MarkAsRoot() { is_root_ = true; }
  /// Lets go of the children, the controller, the layout, the textures and the templates. Raises no event.
  void TearDown();

  // Children.

  /// Appends `child`, taking it from its parent. Refuses null, a child of this view, a root view, this view or an
  /// ancestor, and whatever would make the tree deeper than kMaxDepth.
  bool AddChild(UIObject* child);
  /// The same at an index, or at the end if there are fewer children. Answers where the child landed, or -1.
  int32_t InsertChild(int32_t index, UIObject* child);
  /// Removing any child leaves the tree without a focus, and raises no focus event: only the object that had the focus
  /// is told, through its hook. A child that had the mouse hears its press and its hover end.
  bool DeleteChild(UIObject* child);
  bool ClearChildren();

  UIObject* GetFirstChild() const { return first_child_.get(); }
  UIObject* GetLastChild() const { return last_child_; }
  int32_t GetChildCount() const { return child_count_; }
  /// These two walk from the nearer end. The first is null outside the children; the second needs a child of this view.
  UIObject* GetChildAt(int32_t index) const;
  int32_t GetChildIndex(const UIObject& child) const;
  /// Null unless `child` is a child of this view.
  UIObject* GetNextChild(const UIObject* child) const;
  UIObject* GetPrevChild(const UIObject* child) const;
  /// The first child, or child view, of that name.
  UIObject* GetChild(std::string_view name) const;
  View* FindChildView(std::string_view name) const;
  /// The first descendant of that name or metadata type.
  UIObject* GetUIObject(std::string_view name) const;
  UIObject* FindByMetadataType(std::string_view type) const;

  /// Calls `visit(UIObject&)` for the present children, except those that have left by their turn. This is the walk
  /// for anything that can reach a script.
  template <class Visit>
  void ForEachChild(Visit visit) {
    const RefPtr<View> self(this);
    for (const RefPtr<UIObject>& child : HoldChildren()) {
      if (child->GetParent() == this) visit(*child);
    }
  }

  // Layout.

  Layout* GetLayout() const { return layout_.get(); }
  /// False when it is the present one.
  bool SetLayout(Layout* layout);
  void DoLayout();

  /// Suspends the layout until the last batch ends. Both answer false at the limits of the count, 255 and 0.
  bool BeginChildBatch();
  bool EndChildBatch(bool do_layout);

  /// The content offset: the point of the children's coordinates that lies at the view's top-left corner.
  KivPoint GetRelativePos() const { return relative_pos_; }
  void SetRelativePos(KivPoint position);

  // Parts.

  Controller* GetController() const { return controller_.get(); }
  /// Detaches the present controller and attaches this one. False when it is the present one.
  bool SetController(Application* application, Controller* controller);

  /// Puts `texture` above the others and loads its image through the view's application.
  bool AddTexture(Texture* texture);
  Texture* GetTexture(std::string_view name) const;
  /// Called by a texture whose look has changed.
  void TextureChanged();

  /// The view only keeps its templates, and finds them by name.
  bool AddTemplate(Object* view_template);
  Object* GetTemplate(std::string_view name) const;

  // Drawing.

  /// A floating view keeps its place relative to its parent, but is neither clipped nor covered by the tree.
  bool IsFloating() const { return floating_; }
  void SetFloating(bool floating);
  /// A layered view keeps a picture of its content, which makes moving it cheap.
  bool GetLayered() const { return layered_; }
  void SetLayered(bool layered);
  /// Whether a texture covers every pixel and the view's alpha is 255.
  bool IsOpaque() const { return opaque_ && GetAlpha() == 255; }
  /// Whether drawing the view paints every pixel of its rectangle: it is opaque and shown, and not disabled, which
  /// would halve its alpha.
  bool CoversBounds() const { return IsOpaque() && GetVisible() && GetEnable(); }
  /// The part of the view whose pixels a change of that rectangle can alter where the view is drawn. It is wider only
  /// for a picture that the view keeps, at a fractional pixel scale.
  KivRect GetReachOfChange(const KivRect& rect) const;

  bool Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) override;
  void Update() override;
  void ReleaseCache() override;
  void SetAlpha(uint8_t alpha) override;
  void SetVisible(bool visible) override;

  // Hit testing and focus. Points are in the view's own coordinates.

  bool HitTest(KivPoint point) const override;
  /// The topmost child there; for the root, a floating view before any child.
  UIObject* ChildAtPoint(KivPoint point) const;
  /// The deepest view there, which may be this one.
  View* HitTestView(KivPoint point);
  KivPoint ToChildPoint(KivPoint point, const UIObject& child) const;
  /// Whether the point falls on that child or descendant where it is drawn.
  bool IsUnder(const UIObject& child, KivPoint point) const;

  /// The focus of the tree that this view is in.
  UIObject* GetFocusedObject() const;
  /// Null clears the focus. Refuses the root, the object that has the focus and an object of another tree.
  bool SetFocusedObject(UIObject* object);

  // Values.

  /// A table of the values of the named children.
  KivData GetValue() override;
  /// Hands the members of a table to the children of those names.
  void SetValue(const KivData& value) override;
  /// The first table that SetMetadata accepted.
  KivData GetMetadata() override;
  /// Takes a table whose only key is the view's metadata type, and hands the members of that member to the descendants
  /// of those metadata types.
  void SetMetadata(const KivData& metadata) override;

 private:
  friend class UIObject;

  // View.cpp
  Layout* GetActiveLayout() const { return child_batches_ == 0 ? layout_.get() : nullptr; }

  // ViewChildren.cpp
  bool CanAdopt(const UIObject* child) const;
  bool TakeFromParent(UIObject* child);
  void Adopt(UIObject& child, UIObject* before);
  void Link(UIObject& child, UIObject* before);
  RefPtr<UIObject> Unlink(UIObject& child);
  std::vector<RefPtr<UIObject>> HoldChildren() const;
  // What objects that leave a tree had of its mouse and of its focus, which they hear of once the tree is whole again:
  // each ends its press and its hover as a disabled object does, and the focus leaves without an event.
  struct Departure {
    RefPtr<UIObject> pressed;
    RefPtr<UIObject> hovered;
    RefPtr<UIObject> focused;
  };
  // Takes what of the mouse lies on the objects for which `leaving` holds.
  template <class Leaving>
  Departure MouseLeaving(Leaving leaving);
  // Called on the root; the object that had the focus, unless it is hearing already that it loses it.
  RefPtr<UIObject> DropFocus();
  static void Announce(const Departure& departure);
  static int CountLevels(const UIObject& object);

  // ViewFloating.cpp
  static bool FloatsAbove(const UIObject& child) { return child.is_view_ && static_cast<const View&>(child).floating_; }
  static int32_t CountFloating(const UIObject& object);
  void AddFloatingBelow(int32_t count);
  template <class Visit>
  void ForEachShownFloating(KivPoint origin, Visit&& visit) const;
  // In the root's coordinates. The second includes the object itself if it floats.
  KivRect GetFloatingDescendantsRect() const;
  static KivRect GetFloatingRect(const UIObject& object);
  View* FloatingViewAtPoint(KivPoint point) const;
  void DrawFloating(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) const;

  // ViewInvalidation.cpp
  void HandleInvalidate(const KivRect& rect) override;
  void HandleMove(KivPoint old_position, KivPoint new_position) override;
  void HandleResize(KivSize old_size, KivSize new_size) override;
  // Marks a place of the alpha surface out of date without asking for a repaint.
  void AddSurfaceDamage(const KivRect& rect);
  // These take the coordinates of the children, of the view and of the root.
  void InvalidateContent(const KivRect& rect);
  void InvalidateClipped(const KivRect& rect);
  void InvalidateOnRoot(const KivRect& root_rect);

  // ViewDrawing.cpp. The view's top-left corner lies at `origin` of the canvas; `clip` is in the view's coordinates.
  bool NeedsAlphaSurface() const { return GetAlpha() < 255 || layered_; }
  bool NeedsTextureSurface(const KivRect& clip) const;
  bool DrawAt(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t parent_alpha);
  static void DrawChild(Graphic::Canvas& canvas, UIObject& child, KivPoint origin, const KivRect& clip, uint8_t alpha);
  bool DrawThroughSurface(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha);
  void DrawContent(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha);
  bool DrawTexturesThroughSurface(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha);
  void DrawTextures(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, uint8_t alpha) const;

  // ViewInput.cpp
  bool HandleClick(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleDblClick(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleMouseUp(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleMouseMove(KivPoint point, uint32_t keys) override;
  bool HandleMouseWheel(KivPoint point, uint32_t keys, int32_t delta) override;
  void HandleMouseLeave() override;
  template <auto Fire, class... Args>
  bool RouteTo(UIObject* child, KivPoint point, Args... args);
  void SetHovered(UIObject* child);
  UIObject* IfDescendant(UIObject* object) const;

  // What drawing reads of every view comes first, after what it reads of every object, so that it shares as few cache
  // lines as it can.
  RefPtr<UIObject> first_child_;
  UIObject* last_child_ = nullptr;
  int32_t child_count_ = 0;
  KivPoint relative_pos_;
  // How many descendants float. It lets the walks that look for them skip every branch without one.
  int32_t floating_below_ = 0;
  uint8_t child_batches_ = 0;
  bool is_root_ = false;
  bool floating_ = false;
  bool layered_ = false;
  bool opaque_ = false;
  // Set while a repaint is asked for that leaves the picture in the alpha surface as it is.
  bool only_alpha_changed_ = false;
  // Set while the focus object hears that it loses the focus.
  bool focus_leaving_ = false;
  std::vector<RefPtr<Texture>> textures_;
  // The textures and the children, while the view is translucent or layered, and the part of them that is out of date.
  SurfaceCache alpha_surface_;

  WeakPtr<UIObject> pressed_;
  WeakPtr<UIObject> hovered_;
  WeakPtr<UIObject> focused_;

  RefPtr<Controller> controller_;
  RefPtr<Layout> layout_;
  std::vector<RefPtr<Object>> templates_;
  KivData stored_metadata_;

  KivRect surface_damage_;
  // The textures alone, so that images are not scaled again for every frame.
  SurfaceCache texture_surface_;
};

}  // namespace Kiv
