#pragma once

#include <span>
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

/// One text, turned into the glyphs of one font, to measure or draw once for a canvas. For this folder only.
///
/// The text becomes glyphs a stretch at a time, and only as far as the work needs: drawing reads up to the last line
/// or glyph that the canvas's clip can show, so a long text costs what is visible of it, and measuring holds one
/// stretch at a time.
class TextPainter {
 public:
  /// `text` and `paint` must outlive the painter.
  TextPainter(std::string_view text, const Font& font, const SkPaint& paint);

  KivSize Measure(const KivRect& box, bool multiline);
  void Draw(SkCanvas& canvas, const KivRect& box, const TextFormat& format);

 private:
  /// An empty stretch at the start of the text.
  TextBox::Stretch Restart();
  /// The stretch's reader: it turns the next characters into glyphs.
  void Read(TextBox::Stretch& text, size_t keep);
  TextBox::Reader GetReader() {
    return [this](TextBox::Stretch& text, size_t keep) { Read(text, keep); };
  }

  float MeasureInk(std::span<const SkGlyphID> glyphs) const;
  /// The width of the whole text's ink, or a width above `limit` as soon as its start has more.
  float MeasureInk(float limit);
  float MeasureAdvance();
  SkGlyphID GetEllipsis() const;

  void DrawEllipsized(SkCanvas& canvas, const KivRect& box, float top, uint32_t align, float ellipsis_width);
  void DrawVisible(SkCanvas& canvas, const KivRect& box, float top, uint32_t align);
  void DrawLine(SkCanvas& canvas, const TextBox::Line& line, const TextBox::Stretch& text, const KivRect& box,
                uint32_t align) const;
  void DrawDecorations(SkCanvas& canvas, SkPoint origin, float width) const;

  const SkPaint& paint_;
  const FontStyle style_;
  SkFont font_;
  SkFontMetrics metrics_;
  float line_spacing_;

  const std::string_view text_;
  /// What the stretch that is being read has not reached yet.
  std::string_view unread_;
  /// One for each character of that stretch.
  std::vector<SkGlyphID> glyphs_;
};

}  // namespace Kiv::Graphic
