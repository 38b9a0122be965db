/*
 * Splits a text into lines by adding up character widths, either to count the lines or to hand
 * those in view to a callback. Both walks go from one break's `next` to the following start, and
 * call the reader only when the characters at hand cannot settle a question. Positions count from
 * the start of the whole text, so `text.first` is subtracted before indexing into a stretch. A
 * read may drop the characters before `keep`, so a walk never goes back.
 */
#include "graphics/TextBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace Kiv::Graphic {
namespace {

bool IsWhiteSpace(char32_t c) { return c >= 1 && c <= U' '; }
bool IsLineEnd(char32_t c) { return c == U'\n' || c == U'\r'; }
bool IsIdeograph(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

}  // namespace

TextBox::TextBox(const KivRect& box, float line_spacing)
    : box_(box), width_(static_cast<double>(box.right) - box.left), line_spacing_(line_spacing) {}

int32_t TextBox::GetTextHeight(Stretch& text, const Reader& read) const {
  if (width_ <= 0) return 0;
  size_t line_count = 0;
  size_t start = text.first;
  // Counting before testing makes an empty text one line high. A line feed that closes the text
  // adds no line: "a\n" continues at 2, where nothing is left.
  do {
    start = ReadBreak(text, read, start).next;
    ++line_count;
  } while (HasMore(text, read, start, start));
  return static_cast<int32_t>(std::clamp<double>(GetHeightOf(line_count), 0, std::numeric_limits<int32_t>::max()));
}

void TextBox::ForEachVisibleLine(Stretch& text, const Reader& read, std::optional<float> ellipsis_width,
                                 double visible_top, double visible_bottom,
                                 const std::function<void(const Line&, const Stretch&)>& use) const {
  if (width_ <= 0) return;
  size_t start = text.first;
  for (size_t index = 0; box_.top + GetHeightOf(index + 1) <= box_.bottom; ++index) {
    const double top = box_.top + index * line_spacing_;
    // Lines further down show nowhere, so the text after them need not even be read.
    if (top >= visible_bottom || !HasMore(text, read, start, start)) return;

    const Break line_break = ReadBreak(text, read, start);
    Line line{start, line_break.end - start, top};
    const bool is_last = box_.top + GetHeightOf(index + 2) > box_.bottom;
    // Looking past the break may read more, so `start` is kept: shortening the line and `use`
    // still need its characters.
    if (ellipsis_width && is_last && HasMore(text, read, line_break.next, start))
      line = WithEllipsis(text, line, *ellipsis_width);
    const double bottom = top + line_spacing_;
    if (bottom > 0 && bottom > visible_top) use(line, text);
    start = line_break.next;
  }
}

TextBox::Line TextBox::WithEllipsis(const Stretch& text, Line line, float ellipsis_width) const {
  double room = width_ - ellipsis_width;
  size_t length = 0;
  for (size_t i = line.start - text.first; length < line.length; ++i, ++length) {
    room -= text.advances[i];
    if (room < 0) break;
  }
  return {line.start, length, line.top, /*ellipsis=*/true};
}

std::optional<TextBox::Break> TextBox::FindBreak(const Stretch& text, size_t start) const {
  const std::u32string_view characters = text.characters;
  const auto skip_white_space = [&](size_t position) {
    while (position < characters.size() && IsWhiteSpace(characters[position])) ++position;
    return position;
  };
  const auto found = [&](size_t end, size_t next) -> std::optional<Break> {
    // A break at the end of the characters at hand may move once the rest of the text is there.
    if (!text.complete && next >= characters.size()) return std::nullopt;
    return Break{text.first + end, text.first + next};
  };

  const size_t from = start - text.first;
  double room = width_;
  size_t word = from;
  for (size_t i = from; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    if (IsIdeograph(c) || (i > from && !IsWhiteSpace(c) && IsWhiteSpace(characters[i - 1]))) word = i;

    room -= text.advances[i];
    if (room < 0) {
      if (IsWhiteSpace(c)) return found(i, skip_white_space(i));
      // With a width of 50 and advances of 10, the last letter of "ab cde" overflows. Its word
      // began at 3, so the break is {3, 3} and the space stays on the first line.
      if (word > from) return found(word, word);
      // A first character that is too wide is taken all the same, or the next line would start at
      // the same place without end.
      const size_t end = i > from ? i : skip_white_space(i + 1);
      return found(end, end);
    }
    if (IsLineEnd(c)) {
      // CR LF is one line end, LF LF two. When the second half may still be unread, `next` touches
      // the end of the characters and `found` gives nothing until more is there.
      const bool is_pair = i + 1 < characters.size() && IsLineEnd(characters[i + 1]) && characters[i + 1] != c;
      return found(i, i + (is_pair ? 2 : 1));
    }
  }
  return found(characters.size(), characters.size());
}

TextBox::Break TextBox::ReadBreak(Stretch& text, const Reader& read, size_t start) const {
  for (;;) {
    if (const std::optional<Break> found = FindBreak(text, start)) return *found;
    read(text, start);
  }
}

bool TextBox::HasMore(Stretch& text, const Reader& read, size_t position, size_t keep) {
  while (position >= text.End() && !text.complete) read(text, keep);
  return position < text.End();
}

double TextBox::GetHeightOf(size_t line_count) const { return std::floor(line_count * line_spacing_); }

}  // namespace Kiv::Graphic
