#include "graphics/TextPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "graphics/SkiaSupport.h"
#include "graphics/Utf8.h"
#include "include/core/SkTextBlob.h"
#include "include/core/SkTypeface.h"

namespace Kiv::Graphic {
namespace {

/// Where something `length` long starts when it is centred between `start` and `end`, or put against one of them.
float Align(float length, float start, float end, bool center, bool at_end) {
  if (center) return (start + end - length) / 2;
  return at_end ? end - length : start;
}

}  // namespace

TextPainter::TextPainter(std::string_view text, const Font& font, const SkPaint& paint)
    : paint_(paint),
      style_(font.GetStyle()),
      font_(sk_ref_sp(font.typeface_.get()), static_cast<float>(style_.size)),
      text_(DecodeUtf8(text)),
      glyphs_(text_.size()),
      advances_(text_.size()) {
  font_.setEdging(paint.isAntiAlias() ? SkFont::Edging::kAntiAlias : SkFont::Edging::kAlias);
  // Unrounded widths keep a text's layout the same at every pixel scale.
  font_.setSubpixel(true);
  font_.setLinearMetrics(true);
  line_spacing_ = font_.getMetrics(&metrics_);

  const int count = static_cast<int>(text_.size());
  font_.textToGlyphs(text_.data(), text_.size() * sizeof(char32_t), SkTextEncoding::kUTF32, glyphs_.data(), count);
  font_.getWidths(glyphs_.data(), count, advances_.data());
}

KivSize TextPainter::Measure(const KivRect& box, bool multiline) const {
  if (multiline) return {box.Width(), LayOut(box).GetTextHeight()};
  return {SkScalarCeilToInt(MeasureInk(glyphs_)), SkScalarCeilToInt(line_spacing_)};
}

void TextPainter::Draw(SkCanvas& canvas, const KivRect& box, const TextFormat& format) const {
  for (const TextBox::Line& line : GetLines(box, format)) DrawLine(canvas, line, box, format.align);
}

float TextPainter::MeasureInk(std::span<const SkGlyphID> glyphs) const {
  SkRect ink;
  font_.measureText(glyphs.data(), glyphs.size_bytes(), SkTextEncoding::kGlyphID, &ink, &paint_);
  return ink.width();
}

SkGlyphID TextPainter::GetEllipsis() const { return font_.unicharToGlyph(U'\u2026'); }

std::vector<TextBox::Line> TextPainter::GetLines(const KivRect& box, const TextFormat& format) const {
  std::optional<float> ellipsis_width;
  if (format.ellipsis) ellipsis_width = MeasureInk(std::array{GetEllipsis()});
  if (format.multiline) return LayOut(box).GetVisibleLines(ellipsis_width);

  const SkRect area = ToSkia(box);
  const float top =
      Align(line_spacing_, area.top(), area.bottom(), format.align & kAlignVCenter, format.align & kAlignBottom);
  const TextBox::Line line{0, text_.size(), top};
  if (ellipsis_width && MeasureInk(glyphs_) > area.width()) return {LayOut(box).WithEllipsis(line, *ellipsis_width)};
  return {line};
}

void TextPainter::DrawLine(SkCanvas& canvas, const TextBox::Line& line, const KivRect& box, uint32_t align) const {
  const size_t count = line.length + line.ellipsis;
  if (count == 0) return;

  SkTextBlobBuilder builder;
  const SkTextBlobBuilder::RunBuffer& run = builder.allocRunPosH(font_, static_cast<int>(count), 0);
  float width = 0;
  for (size_t i = 0; i < line.length; ++i) {
    run.glyphs[i] = glyphs_[line.start + i];
    run.pos[i] = width;
    width += advances_[line.start + i];
  }
  if (line.ellipsis) {
    run.glyphs[line.length] = GetEllipsis();
    run.pos[line.length] = width;
    width += font_.measureText(&run.glyphs[line.length], sizeof(SkGlyphID), SkTextEncoding::kGlyphID);
  }

  const SkRect area = ToSkia(box);
  const SkPoint origin{Align(width, area.left(), area.right(), align & kAlignHCenter, align & kAlignRight),
                       static_cast<float>(line.top - metrics_.fAscent)};
  canvas.drawTextBlob(builder.make(), origin.x(), origin.y(), paint_);
  DrawDecorations(canvas, origin, width);
}

void TextPainter::DrawDecorations(SkCanvas& canvas, SkPoint origin, float width) const {
  // Whole pixels keep a thin bar from turning into a faint smear.
  const float thickness = std::max(std::round(metrics_.fUnderlineThickness), 1.0f);
  const auto draw_bar = [&](float below_baseline) {
    const float top = std::round(origin.y()) + std::round(below_baseline);
    canvas.drawRect(SkRect::MakeXYWH(origin.x(), top, width, thickness), paint_);
  };

  // A font that does not say where its bars go gets the proportions of an ordinary one.
  float position;
  if (style_.underline)
    draw_bar(metrics_.hasUnderlinePosition(&position) ? std::max(position, 1.0f) : font_.getSize() / 9);
  if (style_.strike_through) draw_bar(metrics_.hasStrikeoutPosition(&position) ? position : font_.getSize() * -0.3f);
}

}  // namespace Kiv::Graphic
