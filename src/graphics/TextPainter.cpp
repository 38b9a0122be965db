/*
 * Turns UTF-8 text into glyphs and advances stretch by stretch, then measures or draws them with
 * Skia. Restart goes back to the start of the text and Read slides a window over it. `glyphs_`
 * shares its index with the characters and advances of the current stretch, so only one stretch
 * can be in use at a time. Draw takes one of three ways: lines from TextBox for multiline text,
 * one shortened line when an ellipsis is wanted and the ink is too wide, and otherwise just the
 * glyphs near the clip.
 */
#include "graphics/TextPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "graphics/SkiaSupport.h"
#include "graphics/Utf8.h"
#include "include/core/SkTextBlob.h"
#include "include/core/SkTypeface.h"

namespace Kiv::Graphic {
namespace {

/// How many characters become glyphs at a time, unless a line needs more. A text this long or shorter is read whole.
constexpr size_t kStretchLength = 64 * 1024;

/// Where something `length` long starts when it is centred between `start` and `end`, or put against one of them.
float Align(float length, float start, float end, bool center, bool at_end) {
  // A length of 40 between 0 and 100 starts at 30 when centred and at 60 against the end. One of
  // 120 starts at -10 or -20, and so sticks out of the range.
  if (center) return (start + end - length) / 2;
  return at_end ? end - length : start;
}

}  // namespace

TextPainter::TextPainter(std::string_view text, const Font& font, const SkPaint& paint)
    : paint_(paint),
      style_(font.GetStyle()),
      font_(sk_ref_sp(font.typeface_.get()), static_cast<float>(style_.size)),
      text_(text) {
  font_.setEdging(paint.isAntiAlias() ? SkFont::Edging::kAntiAlias : SkFont::Edging::kAlias);
  // Unrounded widths keep a text's layout the same at every pixel scale.
  font_.setSubpixel(true);
  font_.setLinearMetrics(true);
  // The metrics depend on the size and flags of the font, so they are taken last. The return value
  // is the recommended line spacing.
  line_spacing_ = font_.getMetrics(&metrics_);
}

KivSize TextPainter::Measure(const KivRect& box, bool multiline) {
  if (multiline) {
    TextBox::Stretch text = Restart();
    return {box.Width(), TextBox(box, line_spacing_).GetTextHeight(text, GetReader())};
  }
  return {SkScalarCeilToInt(MeasureInk(std::numeric_limits<float>::infinity())), SkScalarCeilToInt(line_spacing_)};
}

void TextPainter::Draw(SkCanvas& canvas, const KivRect& box, const TextFormat& format) {
  std::optional<float> ellipsis_width;
  if (format.ellipsis) ellipsis_width = MeasureInk(std::array{GetEllipsis()});

  if (format.multiline) {
    const SkRect visible = canvas.getLocalClipBounds();
    TextBox::Stretch text = Restart();
    TextBox(box, line_spacing_)
        .ForEachVisibleLine(text, GetReader(), ellipsis_width, visible.top(), visible.bottom(),
                            [&](const TextBox::Line& line, const TextBox::Stretch& characters) {
                              DrawLine(canvas, line, characters, box, format.align);
                            });
    return;
  }

  const SkRect area = ToSkia(box);
  const float top =
      Align(line_spacing_, area.top(), area.bottom(), format.align & kAlignVCenter, format.align & kAlignBottom);
  // With the box width as the limit, measuring stops at the first stretch that proves the text too
  // wide.
  if (ellipsis_width && MeasureInk(area.width()) > area.width()) {
    DrawEllipsized(canvas, box, top, format.align, *ellipsis_width);
  } else {
    DrawVisible(canvas, box, top, format.align);
  }
}

TextBox::Stretch TextPainter::Restart() {
  unread_ = text_;
  glyphs_.clear();
  return {.complete = text_.empty()};
}

void TextPainter::Read(TextBox::Stretch& text, size_t keep) {
  // `keep` must not lie before `text.first`, or the unsigned subtraction wraps; past the end it
  // drops everything. The three erasures remove the same count, or glyphs and advances would no
  // longer match their characters.
  const size_t dropped = std::min(keep, text.End()) - text.first;
  text.characters.erase(0, dropped);
  text.advances.erase(text.advances.begin(), text.advances.begin() + static_cast<ptrdiff_t>(dropped));
  glyphs_.erase(glyphs_.begin(), glyphs_.begin() + static_cast<ptrdiff_t>(dropped));
  text.first += dropped;

  // A line longer than a stretch is read in ever longer steps, so that finding its end takes time linear in it.
  const size_t kept = text.characters.size();
  // With 100000 characters kept, up to 100000 more are decoded rather than 65536.
  DecodeUtf8(unread_, std::max(kStretchLength, kept), text.characters);
  const size_t count = text.characters.size();
  glyphs_.resize(count);
  text.advances.resize(count);
  // Each UTF-32 character gives one glyph, which is what lets them share an index. Only the
  // characters from `kept` on are new; their size is passed in bytes, the room for glyphs as a
  // count.
  font_.textToGlyphs(text.characters.data() + kept, (count - kept) * sizeof(char32_t), SkTextEncoding::kUTF32,
                     glyphs_.data() + kept, static_cast<int>(count - kept));
  font_.getWidths(glyphs_.data() + kept, static_cast<int>(count - kept), text.advances.data() + kept);
  text.complete = unread_.empty();
}

float TextPainter::MeasureInk(std::span<const SkGlyphID> glyphs) const {
  SkRect ink;
  font_.measureText(glyphs.data(), glyphs.size_bytes(), SkTextEncoding::kGlyphID, &ink, &paint_);
  return ink.width();
}

float TextPainter::MeasureInk(float limit) {
  SkRect ink = SkRect::MakeEmpty();
  float x = 0;
  TextBox::Stretch text = Restart();
  while (!text.complete) {
    Read(text, text.End());
    SkRect part;
    const float advance =
        font_.measureText(glyphs_.data(), glyphs_.size() * sizeof(SkGlyphID), SkTextEncoding::kGlyphID, &part, &paint_);
    // The ink is measured from the stretch's own start, so it moves by the advances of the earlier
    // stretches before it is joined.
    ink.join(part.makeOffset(x, 0));
    x += advance;
    if (ink.width() > limit) break;
  }
  return ink.width();
}

float TextPainter::MeasureAdvance() {
  float width = 0;
  TextBox::Stretch text = Restart();
  while (!text.complete) {
    Read(text, text.End());
    for (const float advance : text.advances) width += advance;
  }
  return width;
}

SkGlyphID TextPainter::GetEllipsis() const { return font_.unicharToGlyph(U'\u2026'); }

// The characters before the ellipsis are fewer than fit into the box, so only those are read.
void TextPainter::DrawEllipsized(SkCanvas& canvas, const KivRect& box, float top, uint32_t align,
                                 float ellipsis_width) {
  TextBox::Stretch text = Restart();
  float width = 0;
  while (!text.complete && width <= static_cast<float>(box.Width())) {
    const size_t read = text.characters.size();
    // Keeping from 0 leaves `text.first` at 0, so `read` is the index of the first new advance,
    // and the line below can start at 0 and span all characters read.
    Read(text, 0);
    for (size_t i = read; i < text.advances.size(); ++i) width += text.advances[i];
  }
  const TextBox::Line line{0, text.characters.size(), top};
  DrawLine(canvas, TextBox(box, line_spacing_).WithEllipsis(text, line, ellipsis_width), text, box, align);
}

// Glyphs beyond the clip are left out, and those after them not even read, unless the alignment needs the width of
// the whole line. A glyph's ink reaches out of its advance by far less than the margin.
void TextPainter::DrawVisible(SkCanvas& canvas, const KivRect& box, float top, uint32_t align) {
  const bool from_left = (align & (kAlignHCenter | kAlignRight)) == 0;
  const float width = from_left ? 0 : MeasureAdvance();
  const SkRect area = ToSkia(box);
  // Skia's ascent is negative, so subtracting it goes down from the top to the baseline: a top of
  // 10 and an ascent of -12 give 22.
  const SkPoint origin{Align(width, area.left(), area.right(), align & kAlignHCenter, align & kAlignRight),
                       static_cast<float>(top - metrics_.fAscent)};
  const float margin = 4 * std::max(font_.getSize(), 1.0f);
  const SkRect visible = canvas.getLocalClipBounds();

  std::vector<SkGlyphID> shown;
  std::vector<float> positions;
  float pen = 0;
  bool beyond = false;
  TextBox::Stretch text = Restart();
  while (!text.complete && !beyond) {
    Read(text, text.End());
    for (size_t i = 0; i < glyphs_.size(); ++i) {
      const float x = origin.x() + pen;
      beyond = x > visible.right() + margin;
      if (beyond) break;
      // A glyph left of the clip is skipped, but its advance still counts, or the glyphs after it
      // would shift left.
      if (x + text.advances[i] >= visible.left() - margin) {
        shown.push_back(glyphs_[i]);
        positions.push_back(pen);
      }
      pen += text.advances[i];
    }
  }

  if (!shown.empty()) {
    SkTextBlobBuilder builder;
    const SkTextBlobBuilder::RunBuffer& run = builder.allocRunPosH(font_, static_cast<int>(shown.size()), 0);
    std::ranges::copy(shown, run.glyphs);
    std::ranges::copy(positions, run.pos);
    canvas.drawTextBlob(builder.make(), origin.x(), origin.y(), paint_);
  }
  // From the left, `pen` is as far as the loop got: the full width, or a point beyond the clip's
  // right edge, past which no bar would show.
  DrawDecorations(canvas, origin, from_left ? pen : width);
}

void TextPainter::DrawLine(SkCanvas& canvas, const TextBox::Line& line, const TextBox::Stretch& text,
                           const KivRect& box, uint32_t align) const {
  // The flag counts as one glyph. A line without any, such as a blank one between two line feeds,
  // gets neither a blob nor bars.
  const size_t count = line.length + line.ellipsis;
  if (count == 0) return;

  // A line at 70000 in a stretch that starts at 65000 has its first glyph at index 5000.
  const size_t first = line.start - text.first;
  SkTextBlobBuilder builder;
  const SkTextBlobBuilder::RunBuffer& run = builder.allocRunPosH(font_, static_cast<int>(count), 0);
  float width = 0;
  for (size_t i = 0; i < line.length; ++i) {
    run.glyphs[i] = glyphs_[first + i];
    run.pos[i] = width;
    width += text.advances[first + i];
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
    // Offsets point down, negative ones up. At size 18 with a baseline of 20.4 and no positions
    // from the font, the underline goes to 20 + 2 = 22 and the strike-through to 20 - 5 = 15.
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
