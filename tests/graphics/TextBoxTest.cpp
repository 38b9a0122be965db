/*
 * Checks how a text box breaks, measures and shows lines, and how bytes decode as UTF-8. A
 * `TestText` supplies characters through a `Stretch`, a window on the text that its reader moves
 * forward. `Lines` and `HeightOf` repeat each layout with the whole text at once and with one and
 * three characters a read, and expect equal results, so their cases also prove that the end of a
 * read does not shift a break.
 */
#include "graphics/TextBox.h"

#include "graphics/Utf8.h"
#include "support/Test.h"

namespace Kiv::Graphic {
namespace {

/// `text` with characters 10 wide, a few at a time or all at once.
class TestText {
 public:
  // A `step` of 0 stands for the whole text at once. The view is not copied, so the characters
  // must outlive this object.
  TestText(std::u32string_view text, size_t step) : text_(text), step_(step) {}

  TextBox::Stretch Start() const {
    // `complete` keeps its default here. Should the reader be called all the same, it adds nothing
    // and marks the text complete.
    if (step_ == 0) return {0, std::u32string(text_), std::vector<float>(text_.size(), 10)};
    return {.complete = text_.empty()};
  }
  TextBox::Reader Reader() const {
    // `keep` is the index in the whole text of the first character still needed, and must not be
    // less than `text.first`. With "one" held from 0, a `keep` of 2 and a step of 3, "on" goes,
    // `first` becomes 2 and the window then holds "e tw". The lambda captures `this`, so the
    // source must outlive it.
    return [this](TextBox::Stretch& text, size_t keep) {
      text.characters.erase(0, keep - text.first);
      text.first = keep;
      text.characters += text_.substr(text.End(), step_);
      text.advances.assign(text.characters.size(), 10);
      text.complete = text.End() == text_.size();
      read_ = text.End();
    };
  }
  /// How far the text has been read.
  size_t GetRead() const { return read_; }

 private:
  const std::u32string_view text_;
  const size_t step_;
  // Mutable because the reader, made by a const method, records its progress here.
  mutable size_t read_ = 0;
};

/// Lays `text` out with characters 10 wide, and gives each line as its characters, with '~' for an ellipsis. The
/// lines are the same whether the text comes whole or a few characters at a time.
std::vector<std::u32string> Lines(std::u32string_view text, KivRect box, std::optional<float> ellipsis_width = {},
                                  float spacing = 10, double visible_bottom = 1e9) {
  std::vector<std::u32string> whole;
  for (const size_t step : {0, 1, 3}) {
    const TestText source(text, step);
    TextBox::Stretch stretch = source.Start();
    std::vector<std::u32string> lines;
    TextBox(box, spacing)
        .ForEachVisibleLine(
            stretch, source.Reader(), ellipsis_width, -1e9, visible_bottom,
            [&](const TextBox::Line& line, const TextBox::Stretch& at) {
              // `line.start` counts from the start of the text, but the window may have moved on,
              // so `at.first` is taken off.
              lines.push_back(at.characters.substr(line.start - at.first, line.length) + (line.ellipsis ? U"~" : U""));
            });
    // Step 0 comes first in the list and sets what the other two are compared with.
    if (step == 0) whole = lines;
    EXPECT_EQ(lines, whole) << "a stretch of " << step;
  }
  return whole;
}

int32_t HeightOf(std::u32string_view text, KivRect box, float spacing) {
  std::optional<int32_t> whole;
  for (const size_t step : {0, 1, 3}) {
    const TestText source(text, step);
    TextBox::Stretch stretch = source.Start();
    const int32_t height = TextBox(box, spacing).GetTextHeight(stretch, source.Reader());
    if (!whole) whole = height;
    EXPECT_EQ(height, *whole) << "a stretch of " << step;
  }
  return *whole;
}

TEST(TextBox, BreaksLines) {
  // At width 35, "one" takes 30 and the spaces that would overhang are dropped, while at 60 the
  // space after "one" fits and stays. A word wider than the box is cut, with at least one
  // character to a line unless the width is 0. Ideographs may part from each other, but "二ab"
  // holds together. "\r\n" and "\n\r" are one break each, and a break at the end adds no empty
  // line.
  const struct {
    std::u32string_view text;
    int32_t width;
    std::vector<std::u32string> lines;
  } cases[] = {
      {U"one two", 70, {U"one two"}},
      {U"one two", 60, {U"one ", U"two"}},
      {U"one   two", 35, {U"one", U"two"}},
      {U"abcdefg h", 30, {U"abc", U"def", U"g h"}},
      {U"ab", 5, {U"a", U"b"}},
      {U"ab", 0, {}},
      {U"一二三四五", 25, {U"一二", U"三四", U"五"}},
      {U"一二ab", 35, {U"一", U"二ab"}},
      {U"a\r\nb\n\rc\rd", 100, {U"a", U"b", U"c", U"d"}},
      {U"a\n\nb\n", 100, {U"a", U"", U"b"}},
  };
  for (const auto& test : cases) EXPECT_EQ(Lines(test.text, {0, 0, test.width, 100}), test.lines);
}

TEST(TextBox, ShowsWholeLinesOnlyAndEndsTheLastInAnEllipsis) {
  const std::u32string_view text = U"aaa bbb ccc ddd";
  // Lines are 10 high, so a height of 9 holds none and 29 holds two. An ellipsis 10 wide leaves 20
  // of the 30 for "bb"; one of 50 pushes out all the characters and is still shown.
  EXPECT_THAT(Lines(text, {0, 0, 30, 9}, 10), IsEmpty());
  EXPECT_THAT(Lines(text, {0, 0, 30, 29}), ElementsAre(U"aaa", U"bbb"));
  EXPECT_THAT(Lines(text, {0, 0, 30, 29}, 10), ElementsAre(U"aaa", U"bb~"));
  EXPECT_THAT(Lines(text, {0, 0, 30, 29}, 50), ElementsAre(U"aaa", U"~"));
  EXPECT_THAT(Lines(text, {0, -20, 30, 20}, 10), ElementsAre(U"ccc", U"ddd"));
  // The clip ends before the box, which has no last line to shorten then.
  EXPECT_THAT(Lines(text, {0, 0, 30, 39}, 10, 10, 15), ElementsAre(U"aaa", U"bbb"));
}

TEST(TextBox, ReadsNoFurtherThanTheLinesItShows) {
  std::u32string text;
  for (int i = 0; i < 10'000; ++i) text += U"word ";
  const TestText source(text, 3);
  TextBox::Stretch stretch = source.Start();
  size_t lines = 0;
  // Ten characters fill a line, so three lines need 30 of the 50,000. The limits below allow some
  // reading ahead, but demand that characters of finished lines be dropped.
  TextBox({0, 0, 100, 1000}, 10).ForEachVisibleLine(stretch, source.Reader(), {}, 0, 30, [&](auto&&...) { ++lines; });
  EXPECT_EQ(lines, 3u);
  EXPECT_LT(source.GetRead(), 100u);
  EXPECT_LT(stretch.characters.size(), 30u);
}

TEST(TextBox, ABoxOfTheMeasuredHeightHoldsEveryLine) {
  // Three lines of 13.9 make 41.7, which is measured as 41, yet a box of 41 must still take the
  // third line.
  EXPECT_EQ(HeightOf(U"a\nb\nc", {0, 0, 50, 0}, 13.9f), 41);
  EXPECT_THAT(Lines(U"a\nb\nc", {0, 0, 50, 41}, 10, 13.9f), ElementsAre(U"a", U"b", U"c"));
  EXPECT_EQ(HeightOf(U"aaa bbb\r\n", {0, 0, 35, 0}, 10), 20);

  // An empty text is as high as one line, while a box without width measures 0 whatever the text.
  EXPECT_EQ(HeightOf(U"", {0, 0, 50, 0}, 13.9f), 13);
  EXPECT_EQ(HeightOf(U"a\nb\nc", {}, 13.9f), 0);
}

TEST(Utf8, WhatIsNotValidBecomesTheReplacementCharacter) {
  // A sequence that starts well but is cut off gives one replacement for all its bytes, as
  // "\xE4\xB8" does. Overlong forms, surrogates and values above 0x10FFFF go wrong at their second
  // byte, so each of their bytes is replaced singly.
  const std::pair<std::string_view, std::u32string_view> cases[] = {
      {"aé中\U0001F600", U"aé中\U0001F600"},
      {"\x80z\xFF", U"\uFFFDz\uFFFD"},
      {"\xE4\xB8z", U"\uFFFDz"},
      {std::string_view("中", 2), U"\uFFFD"},
      {"\xC0\x80", U"\uFFFD\uFFFD"},
      {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, code_points] : cases) EXPECT_EQ(DecodeUtf8(bytes), code_points);
}

}  // namespace
}  // namespace Kiv::Graphic
