#include "graphics/Font.h"
#include "graphics/Sheet.h"
#include "support/headless/Allocations.h"

namespace Kiv::Graphic {
namespace {

constexpr KivRect kBox{10, 20, 110, 80};
constexpr size_t kAffordable = 2 * 1024 * 1024;

// However long the text, what is shown of it decides what it costs to draw, and measuring holds a part at a time.
TEST(TextCost, ALongTextCostsWhatShowsOfIt) {
  const Font font("", {.size = 12});
  std::string text;
  while (text.size() < 16 * 1024 * 1024) text += "a few words\n";

  const TextFormat formats[] = {
      {}, {.ellipsis = true}, {.align = kAlignRight}, {.multiline = true}, {.multiline = true, .ellipsis = true}};
  for (const TextFormat& format : formats) {
    Sheet whole({200, 100});
    whole.canvas.SetFont(font);
    EXPECT_LT(Testing::LargestAllocation([&] { whole.canvas.DrawText(text, kBox, format); }), kAffordable);
    if (format.align != 0) continue;
    Sheet start({200, 100});
    start.canvas.SetFont(font);
    start.canvas.DrawText(std::string_view(text).substr(0, 1000), kBox, format);
    EXPECT_TRUE(Testing::SamePixels(*whole.bitmap, *start.bitmap)) << format.multiline << format.ellipsis;
  }

  Canvas canvas({1, 1});
  canvas.SetFont(font);
  KivSize lines;
  EXPECT_LT(Testing::LargestAllocation([&] { lines = canvas.MeasureTextSize(text, kBox, true); }), kAffordable);
  // Every line is counted: as many as there are times the thousand of the start, give or take what rounding hides.
  const double line_count = static_cast<double>(text.size() / 12);
  const double thousand = canvas.MeasureTextSize(std::string_view(text).substr(0, 12'000), kBox, true).height;
  EXPECT_NEAR(lines.height, line_count * thousand / 1000, line_count / 1000 + 1);
}

}  // namespace
}  // namespace Kiv::Graphic
