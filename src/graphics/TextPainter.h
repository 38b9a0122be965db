#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Geometry.h"
#include "graphics/Font.h"
#include "graphics/TextBox.h"
#include "graphics/TextFormat.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFont.h"
#include "include/core/SkFontMetrics.h"
#include "include/core/SkPaint.h"

namespace Kiv::Graphic {

/// One text, turned into the glyphs of one font, to measure and draw for a canvas. For this folder only.
class TextPainter {
 public:
  /// `paint` must outlive the painter.
  TextPainter(std::string_view text, const Font& font, const SkPaint& paint);

  KivSize Measure(const KivRect& box, bool multiline) const;
  void Draw(SkCanvas& canvas, const KivRect& box, const TextFormat& format) const;

 private:
  TextBox LayOut(const KivRect& box) const { return {text_, advances_, box, line_spacing_}; }
  float MeasureInk(std::span<const SkGlyphID> glyphs) const;
  SkGlyphID GetEllipsis() const;
  std::vector<TextBox::Line> GetLines(const KivRect& box, const TextFormat& format) const;
  void DrawLine(SkCanvas& canvas, const TextBox::Line& line, const KivRect& box, uint32_t align) const;
  void DrawDecorations(SkCanvas& canvas, SkPoint origin, float width) const;

  const SkPaint& paint_;
  const FontStyle style_;
  SkFont font_;
  SkFontMetrics metrics_;
  float line_spacing_;

  // These three have one entry for each character.
  const std::u32string text_;
  std::vector<SkGlyphID> glyphs_;
  std::vector<float> advances_;
};

}  // namespace Kiv::Graphic
