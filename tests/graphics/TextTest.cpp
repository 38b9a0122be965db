/*
 * Checks text drawing by its pixels: where the ink lies, or whether two bitmaps are the same.
 * `Render` and `Measure` set up a canvas of their own for each call, so no font or state passes
 * from one to the next. Measured sizes predict where aligned ink should be, with tolerances for
 * the gaps around glyphs and for rounding. Several tests name a font family and need it installed.
 */
#include "Sheet.h"
#include "graphics/Font.h"

namespace Kiv::Graphic {
namespace {

using Testing::InkBounds;
using Testing::SamePixels;

// 100 wide and 60 high, with space around it on the 200 by 100 sheet, so text that leaves the box
// still shows up as ink.
constexpr KivRect kBox{10, 20, 110, 80};

RefPtr<Bitmap> Render(std::string_view text, const Font& font, const TextFormat& format = {},
                      const KivRect& box = kBox) {
  Sheet sheet({200, 100});
  sheet.canvas.SetFont(font);
  sheet.canvas.DrawText(text, box, format);
  return sheet.bitmap;
}

KivSize Measure(std::string_view text, const Font& font, bool multiline = false) {
  // One pixel is enough, since just the returned size is used.
  Canvas canvas({1, 1});
  canvas.SetFont(font);
  return canvas.MeasureTextSize(text, kBox, multiline);
}

TEST(Text, IsVisibleWithoutAFontAndWithAnUnknownFamily) {
  Sheet sheet({200, 100});
  sheet.canvas.DrawText("Hello", kBox, {});
  EXPECT_GT(sheet.Ink().Width(), 20);
  // An unknown family must fall back to the very font that is used when none is set.
  EXPECT_TRUE(SamePixels(*Render("Hello", Font("No Such Family", {})), *sheet.bitmap));
}

TEST(Text, OneLineGoesWhereItIsAligned) {
  const Font font("", {.size = 16});
  const KivSize size = Measure("HEH", font);
  const KivRect top_left = InkBounds(*Render("HEH", font));
  EXPECT_NEAR(top_left.left, kBox.left + 1, 1);
  EXPECT_NEAR(top_left.Width(), size.width, 2);
  EXPECT_GT(top_left.top, kBox.top);
  EXPECT_LT(top_left.bottom, kBox.top + size.height);

  const int room_below = kBox.Height() - size.height;
  const KivRect bottom_right = InkBounds(*Render("HEH", font, {kAlignRight | kAlignBottom}));
  EXPECT_NEAR(bottom_right.right, kBox.right - 1, 1);
  EXPECT_NEAR(bottom_right.top, top_left.top + room_below, 1);

  // Where centring is combined with right or bottom, centring wins. The edges of centred ink add
  // up to those of the box, 10 + 110 = 120.
  const KivRect centred = InkBounds(*Render("HEH", font, {kAlignHCenter | kAlignRight | kAlignVCenter | kAlignBottom}));
  EXPECT_NEAR(centred.left + centred.right, kBox.left + kBox.right, 2);
  EXPECT_NEAR(centred.top, top_left.top + room_below / 2, 1);
}

TEST(Text, AnEllipsisKeepsALongLineInItsBox) {
  const Font font("", {.size = 16});
  const TextFormat format{.ellipsis = true};
  const std::string text(30, 'H');
  // Without an ellipsis the line runs on past the box, which shows that the next check is not met
  // by clipping.
  EXPECT_GT(InkBounds(*Render(text, font)).right, kBox.right + 50);
  EXPECT_NEAR(InkBounds(*Render(text, font, format)).right, kBox.right - 5, 8);
  EXPECT_TRUE(SamePixels(*Render("HH", font, format), *Render("HH", font)));
  // A box 2 wide has no room for a letter, so the ellipsis stands alone and is drawn even though
  // it overhangs.
  EXPECT_TRUE(SamePixels(*Render(text, font, format, {10, 20, 12, 80}), *Render("\u2026", font)));
}

TEST(Text, AFontThatWasRestoredAwayLeavesNoTrace) {
  const std::string text(30, 'H');
  Sheet sheet({200, 100});
  sheet.canvas.Save();
  sheet.canvas.SetFont(Font("", {.size = 60, .underline = true}));
  sheet.canvas.Restore();
  // The ellipsis makes the line depend on measured widths, so one kept from the font of size 60
  // would cut it at another place.
  sheet.canvas.DrawText(text, kBox, {.ellipsis = true});
  EXPECT_TRUE(SamePixels(*sheet.bitmap, *Render(text, Font::GetDefault(), {.ellipsis = true})));
}

TEST(Text, IdeographsWrapIntoLinesFromTheTop) {
  // Six of these square glyphs fit into a line.
  const Font font("WenQuanYi Micro Hei", {.size = 16});
  // Thirteen glyphs of 16: six take 96 of the 100, a seventh would need 112, so they fill three
  // lines of 6, 6 and 1.
  const std::string text = "一二三四五六七八九十百千国";
  const KivSize size = Measure(text, font, /*multiline=*/true);
  // Wrapped text reports the width of the box, not the 96 of its longest line.
  EXPECT_EQ(size.width, kBox.Width());
  EXPECT_NEAR(size.height, 3 * Measure(text, font).height - 2, 2);

  // The box is exactly as high as the measured text, so bottom alignment has no room to move it,
  // and no line may be lost.
  const KivRect box{10, 20, 110, 20 + size.height};
  const KivRect ink = InkBounds(*Render(text, font, {.align = kAlignBottom, .multiline = true}, box));
  EXPECT_NEAR(ink.Width(), 6 * 16, 3);
  EXPECT_NEAR(ink.Height(), size.height - 6, 6);
}

TEST(Text, StylesChangeWhatIsDrawn) {
  const auto render = [](std::string_view text, const FontStyle& style) {
    return Render(text, Font("DejaVu Sans", style));
  };
  const RefPtr<Bitmap> plain = render("HHH", {.size = 20});
  EXPECT_GT(InkBounds(*render("HHH", {.size = 20, .weight = 700})).Width(), InkBounds(*plain).Width());
  EXPECT_FALSE(SamePixels(*render("HHH", {.size = 20, .italic = true}), *plain));

  // Under spaces the bars are all there is.
  const KivRect letters = InkBounds(*plain);
  // The letters give the reference: the underline starts up to 4 below their bottom, the strike
  // near their middle. Five spaces are about 32 wide, so the bar must cover trailing spaces too.
  const KivRect underline = InkBounds(*render("     ", {.size = 20, .underline = true}));
  const KivRect strike = InkBounds(*render("     ", {.size = 20, .strike_through = true}));
  EXPECT_NEAR(underline.top, letters.bottom + 2, 2);
  EXPECT_NEAR(strike.top, (letters.top + letters.bottom) / 2 + 1, 3);
  EXPECT_NEAR(underline.Width(), 32, 2);
}

TEST(Text, TheDefaultFamilyComesInEveryStyle) {
  const RefPtr<Bitmap> plain = Render("HHH", Font("", {.size = 20}));
  EXPECT_GT(InkBounds(*Render("HHH", Font("", {.size = 20, .weight = 700}))).Width(), InkBounds(*plain).Width());
  EXPECT_FALSE(SamePixels(*Render("HHH", Font("", {.size = 20, .italic = true})), *plain));
}

TEST(Text, InvalidUtf8ShowsAsTheReplacementCharacter) {
  const Font font("DejaVu Sans", {});
  // The stray byte and the cut-off pair give one replacement each.
  EXPECT_TRUE(SamePixels(*Render("a\xFFz\xE4\xB8", font), *Render("a\uFFFDz\uFFFD", font)));
}

TEST(Font, KnowsWhichFamiliesAreInstalled) {
  // Names match whatever their case, and an overlong one is simply not found.
  EXPECT_TRUE(Font::IsInstalled("DejaVu Sans"));
  EXPECT_TRUE(Font::IsInstalled("dejavu serif"));
  EXPECT_FALSE(Font::IsInstalled("No Such Family"));
  EXPECT_FALSE(Font::IsInstalled(std::string(500, 'x')));
}

}  // namespace
}  // namespace Kiv::Graphic
