#include "graphics/TextBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kiv::Graphic {
namespace {

bool IsWhiteSpace(char32_t c) { return c >= 1 && c <= U' '; }
bool IsLineEnd(char32_t c) { return c == U'\n' || c == U'\r'; }
bool IsIdeograph(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

}  // namespace

TextBox::TextBox(std::u32string_view text, std::span<const float> advances, const KivRect& box, float line_spacing)
    : text_(text),
      advances_(advances),
      box_(box),
      width_(static_cast<double>(box.right) - box.left),
      line_spacing_(line_spacing) {}

int32_t TextBox::GetTextHeight() const {
  if (width_ <= 0) return 0;
  size_t line_count = 1;
  for (size_t start = FindBreak(0).next; start < text_.size(); start = FindBreak(start).next) ++line_count;
  return static_cast<int32_t>(std::clamp<double>(GetHeightOf(line_count), 0, std::numeric_limits<int32_t>::max()));
}

std::vector<TextBox::Line> TextBox::GetVisibleLines(std::optional<float> ellipsis_width) const {
  std::vector<Line> lines;
  if (width_ <= 0) return lines;

  size_t start = 0;
  for (size_t index = 0; start < text_.size() && box_.top + GetHeightOf(index + 1) <= box_.bottom; ++index) {
    const Break line_break = FindBreak(start);
    const double top = box_.top + index * line_spacing_;
    if (top + line_spacing_ > 0) lines.push_back({start, line_break.end - start, top});
    start = line_break.next;
  }
  if (ellipsis_width && start < text_.size() && !lines.empty())
    lines.back() = WithEllipsis(lines.back(), *ellipsis_width);
  return lines;
}

TextBox::Line TextBox::WithEllipsis(Line line, float ellipsis_width) const {
  double room = width_ - ellipsis_width;
  size_t length = 0;
  for (const float advance : advances_.subspan(line.start, line.length)) {
    room -= advance;
    if (room < 0) break;
    ++length;
  }
  return {line.start, length, line.top, /*ellipsis=*/true};
}

TextBox::Break TextBox::FindBreak(size_t start) const {
  double room = width_;
  size_t word = start;
  for (size_t i = start; i < text_.size(); ++i) {
    const char32_t c = text_[i];
    if (IsIdeograph(c) || (i > start && !IsWhiteSpace(c) && IsWhiteSpace(text_[i - 1]))) word = i;

    room -= advances_[i];
    if (room < 0) {
      if (IsWhiteSpace(c)) return {i, SkipWhiteSpace(i)};
      if (word > start) return {word, word};
      const size_t end = i > start ? i : SkipWhiteSpace(i + 1);
      return {end, end};
    }
    if (IsLineEnd(c)) {
      const bool is_pair = i + 1 < text_.size() && IsLineEnd(text_[i + 1]) && text_[i + 1] != c;
      return {i, i + (is_pair ? 2 : 1)};
    }
  }
  return {text_.size(), text_.size()};
}

size_t TextBox::SkipWhiteSpace(size_t position) const {
  while (position < text_.size() && IsWhiteSpace(text_[position])) ++position;
  return position;
}

double TextBox::GetHeightOf(size_t line_count) const { return std::floor(line_count * line_spacing_); }

}  // namespace Kiv::Graphic
