#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "graphics/Font.h"
#include "include/core/SkPaint.h"

namespace Kiv::Graphic {

/// All that a canvas saves besides its matrix and its clip.
struct Paint {
  Paint() {
    skia.setAntiAlias(true);
    skia.setFilterQuality(kLow_SkFilterQuality);
  }

  const Font& GetFont() const { return font ? *font : Font::GetDefault(); }

  SkPaint skia;
  std::optional<Font> font;
  /// How many dashes the path effect of `skia` makes of one unit of length; 0 without one.
  float dash_density = 0;
};

/// The current paint and the saved ones. Most saves are restored with the paint unchanged, so a save is only counted,
/// and the paint copied when it is about to change. For this folder only.
class PaintStack {
 public:
  const Paint& Get() const { return top_.paint; }

  Paint& Edit() {
    if (top_.saves > 0) {
      below_.push_back({top_.paint, top_.saves - 1});
      top_.saves = 0;
    }
    return top_.paint;
  }

  void Save() { ++top_.saves; }

  /// Without a save to undo, this resets the paint.
  void Restore() {
    if (top_.saves > 0) {
      --top_.saves;
    } else if (below_.empty()) {
      top_.paint = {};
    } else {
      top_ = std::move(below_.back());
      below_.pop_back();
    }
  }

 private:
  struct Entry {
    Paint paint;
    /// The saves made since this paint last changed.
    size_t saves = 0;
  };

  Entry top_;
  std::vector<Entry> below_;
};

}  // namespace Kiv::Graphic
