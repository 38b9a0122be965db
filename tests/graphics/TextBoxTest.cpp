#include "graphics/TextBox.h"

#include "graphics/Utf8.h"
#include "support/Test.h"

namespace Kiv::Graphic {
namespace {

/// Lays `text` out with characters 10 wide, and gives each line as its characters, with '~' for an ellipsis.
std::vector<std::u32string> Lines(std::u32string_view text, KivRect box, std::optional<float> ellipsis_width = {},
                                  float spacing = 10) {
  const std::vector<float> advances(text.size(), 10);
  std::vector<std::u32string> lines;
  for (const TextBox::Line& line : TextBox(text, advances, box, spacing).GetVisibleLines(ellipsis_width)) {
    lines.push_back(std::u32string(text.substr(line.start, line.length)) + (line.ellipsis ? U"~" : U""));
  }
  return lines;
}

TEST(TextBox, BreaksLines) {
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
  EXPECT_THAT(Lines(text, {0, 0, 30, 9}, 10), IsEmpty());
  EXPECT_THAT(Lines(text, {0, 0, 30, 29}), ElementsAre(U"aaa", U"bbb"));
  EXPECT_THAT(Lines(text, {0, 0, 30, 29}, 10), ElementsAre(U"aaa", U"bb~"));
  EXPECT_THAT(Lines(text, {0, 0, 30, 29}, 50), ElementsAre(U"aaa", U"~"));
  EXPECT_THAT(Lines(text, {0, -20, 30, 20}, 10), ElementsAre(U"ccc", U"ddd"));
}

TEST(TextBox, ABoxOfTheMeasuredHeightHoldsEveryLine) {
  const std::vector<float> advances(5, 10);
  EXPECT_EQ(TextBox(U"a\nb\nc", advances, {0, 0, 50, 0}, 13.9f).GetTextHeight(), 41);
  EXPECT_THAT(Lines(U"a\nb\nc", {0, 0, 50, 41}, 10, 13.9f), ElementsAre(U"a", U"b", U"c"));

  EXPECT_EQ(TextBox(U"", {}, {0, 0, 50, 0}, 13.9f).GetTextHeight(), 13);
  EXPECT_EQ(TextBox(U"a\nb\nc", advances, {}, 13.9f).GetTextHeight(), 0);
}

TEST(Utf8, WhatIsNotValidBecomesTheReplacementCharacter) {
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
