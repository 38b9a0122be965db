#pragma once

#include <random>

#include "app/view/Scene.h"

namespace Kiv::Testing {

/// A tree on a surface, and an endless sequence of changes to it that depends only on the seed.
class RandomTree {
 public:
  static constexpr KivSize kSize = {64, 64};

  RandomTree(uint32_t seed, Application& application)
      : root_(MakeView(KivRect::At({}, kSize), "root", &application)), surface_(*root_), random_(seed) {}

  View& Root() { return *root_; }
  FakeSurface& Surface() { return surface_; }

  /// Told of every view that is made.
  std::function<void(View&)> on_new_view;

  // The standard distributions differ between libraries.
  int32_t Below(int32_t limit) { return static_cast<int32_t>(random_() % limit); }
  KivPoint AnyPoint() { return {Below(48) - 4, Below(48) - 4}; }

  /// Whether a change has been made since the last call whose repaint was let go.
  bool TakeDroppedRepaint() { return std::exchange(dropped_repaint_, false); }

  /// Nothing is held meanwhile that the tree does not hold, so each operation has to look after itself.
  void Change() {
    if (View& hidden = Below(2) ? *root_ : AnyView(); !hidden.GetVisible() || hidden.GetAlpha() == 0) {
      // Or most pictures would be empty.
      return hidden.GetVisible() ? hidden.SetAlpha(255) : hidden.SetVisible(true);
    }
    View& view = AnyView();
    const bool is_root = &view == root_.get();
    switch (Below(20)) {
      case 0:
      case 1:
      case 2:
        return AddNewView(view);
      case 3:
        if (!is_root) view.GetParent()->DeleteChild(&view);
        return;
      case 4:
        if (Below(is_root ? 8 : 2) == 0) view.ClearChildren();
        return;
      case 5: {
        View& parent = AnyView();
        parent.InsertChild(Below(3), &view);
        return;
      }
      case 6:
        return view.SetPos(AnyRect().Origin());
      case 7:
        return is_root ? void() : view.SetRect(AnyRect(), true);
      case 8:
        return view.SetMargin({Below(12), Below(12), Below(12), Below(12)}, true);
      case 9:
        return view.SetAnchors(static_cast<uint8_t>(Below(16)));
      case 10:
        return view.SetRelativePos({Below(21) - 10, Below(21) - 10});
      case 11:
      case 12:
        return view.SetAlpha(std::array<uint8_t, 6>{0, 90, 200, 255, 255, 255}[Below(6)]);
      case 13:
        return view.SetVisible(Below(4) > 0);
      case 14:
        return view.SetEnable(Below(4) > 0);
      case 15:
        return view.SetFloating(Below(2));
      case 16:
        return view.SetLayered(Below(2));
      case 17: {
        // Now and then the repaint is let go, as a script may.
        const bool discard = Below(4) == 0;
        dropped_repaint_ |= discard;
        const UpdateLockHolder lock(view, discard ? UpdateLockHolder::kDiscard : UpdateLockHolder::kFlush);
        Change();
        return Change();
      }
      default:
        return ChangeTexture(view);
    }
  }

 private:
  View& AnyView() {
    std::vector<View*> views;
    for (UIObject* object = root_.get(); object; object = object->GetNextObject()) views.push_back(object->AsView());
    return *views[Below(static_cast<int32_t>(views.size()))];
  }

  KivRect AnyRect() {
    const KivPoint origin = {Below(32) - 8, Below(32) - 8};
    return KivRect::At(origin, {Below(50) - 2, Below(50) - 2});
  }

  uint32_t AnyColor() {
    const uint32_t alpha = Below(2) ? 0xFF000000 : 0x90000000;
    return alpha | Below(1 << 24);
  }

  void AddNewView(View& parent) {
    const RefPtr view = MakeView(AnyRect(), "view", root_->GetApplication());
    ChangeTexture(*view);
    if (on_new_view) on_new_view(*view);
    parent.AddChild(view.get());
  }

  void ChangeTexture(View& view) {
    Texture* const texture = view.GetTexture("");
    if (!texture) {
      const int32_t inset = Below(2);
      view.AddTexture(MakeRef<Texture>(Texture::Attributes{.color = AnyColor(), .nine_grid = {inset, 0, 0, 0}}).get());
    } else if (const int32_t choice = Below(8); choice < 4) {
      texture->SetValue(std::array{"frame.png", "glass.png", "green.png", ""}[choice]);
    } else if (choice < 7) {
      texture->SetColor(AnyColor());
    } else {
      texture->SetVisible(!texture->GetVisible());
    }
  }

  const RefPtr<View> root_;
  FakeSurface surface_;
  std::mt19937 random_;
  bool dropped_repaint_ = false;
};

}  // namespace Kiv::Testing
