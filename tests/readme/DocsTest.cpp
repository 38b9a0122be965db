// The examples of docs/packages.md, which CMake takes from it into "readme/docs" beside this program, drawn with
// pictures of the sizes that they expect, and compared with what the document says they show.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "foundation/Strings.h"
#include "support/FakeSurface.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Pixels.h"
#include "support/Png.h"
#include "support/Test.h"

namespace Kiv::Testing {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

std::string Example(const char* name) {
  std::ifstream file(std::string("readme/docs/") + name, std::ios::binary);
  EXPECT_TRUE(file) << name << " is not among the examples.";
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A picture of three columns, red, green and blue, of those widths.
std::string Columns(int32_t left, int32_t middle, int32_t right, int32_t height) {
  const int32_t width = left + middle + right;
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) pixels.push_back(x < left ? kRed : x < left + middle ? kGreen : kBlue);
  }
  return EncodePng({width, height}, pixels);
}

// Every pixel of the row is red up to `green`, green up to `blue` and blue after that: the middle stretches and
// takes nothing of its neighbours' colours.
testing::AssertionResult ShowsColumns(const Graphic::Bitmap& picture, int32_t y, int32_t green, int32_t blue) {
  for (int32_t x = 0; x < picture.GetSize().width; ++x) {
    const uint32_t expected = x < green ? kRed : x < blue ? kGreen : kBlue;
    if (PixelAt(picture, x, y) != expected) {
      return testing::AssertionFailure() << Format("the pixel at %d,%d is %08X, not %08X", x, y, PixelAt(picture, x, y),
                                                   expected);
    }
  }
  return testing::AssertionSuccess();
}

// A picture of one colour, `width` by `height`.
std::string Solid(int32_t width, int32_t height, uint32_t colour) {
  return EncodePng({width, height}, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour));
}

TEST(DocsTest, TheCardShowsItsTitleAboveItsPhotoAndHearsClicks) {
  // A photo four times as wide as high, larger than its place, which it shrinks into in proportion.
  TestApp app({{"images/photo.jpg", Solid(536, 134, kRed)}, {"main.lua", "function OnCardClick() note('click') end"}});
  View& card = app.Describe(Example("card.xml"));
  FakeSurface surface(card);
  const Graphic::Bitmap& picture = surface.PaintAll();
  SavePicture(picture, "docs-card");
  EXPECT_EQ(picture.GetSize(), (KivSize{300, 200}));
  EXPECT_EQ(PixelAt(picture, 2, 2), 0xFFFFFFFF);

  // The title: dark letters in its band, from its margin on.
  int dark = 0;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      if ((PixelAt(picture, x, y) & 0xFFFFFF) >= 0x808080) continue;
      ++dark;
      EXPECT_TRUE(x >= 16 && x < 284 && y >= 12 && y < 36) << "ink at " << x << "," << y;
    }
  }
  EXPECT_GT(dark, 20) << "The title is not drawn.";

  // The photo: red, four to one, inside its margins and as wide as they let it be.
  KivRect red{300, 200, 0, 0};
  for (int32_t y = 40; y < 200; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      if (PixelAt(picture, x, y) != kRed) continue;
      red = {std::min(red.left, x), std::min(red.top, y), std::max(red.right, x + 1), std::max(red.bottom, y + 1)};
    }
  }
  EXPECT_GE(red.left, 16);
  EXPECT_GE(red.top, 48);
  EXPECT_LE(red.right, 284);
  EXPECT_LE(red.bottom, 184);
  EXPECT_GE(red.Width(), 266);
  EXPECT_NEAR(red.Width(), 4 * red.Height(), 4);

  surface.Click({150, 100});
  EXPECT_THAT(TakeNotes(), ElementsAre("click"));
}

TEST(DocsTest, AViewChangesTheChildThatItsTemplateMade) {
  TestApp app({{"app.xml", "<Application>" + Example("templates.xml") + "</Application>"}});
  View& row = app.Describe(Example("changed.xml"));
  ASSERT_EQ(row.GetChildCount(), 1);
  FakeSurface surface(row);
  const Graphic::Bitmap& picture = surface.PaintAll();
  SavePicture(picture, "docs-changed");
  EXPECT_EQ(picture.GetSize(), (KivSize{200, 32}));
  // "Changed" in red, inside the label's margins.
  const KivRect ink = InkBounds(picture);
  EXPECT_GE(ink.left, 8);
  EXPECT_GE(ink.top, 4);
  EXPECT_LE(ink.right, 192);
  EXPECT_LE(ink.bottom, 28);
  EXPECT_GE(ink.Width(), 30) << "The text is not drawn.";
  // Smoothed letters on a transparent view: premultiplied, so only their hearts are opaque; all are red.
  int red = 0, other = 0;
  for (int32_t y = ink.top; y < ink.bottom; ++y) {
    for (int32_t x = ink.left; x < ink.right; ++x) {
      const uint32_t pixel = PixelAt(picture, x, y);
      const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      if (pixel == 0) continue;
      (g * 4 <= r && b * 4 <= r ? red : other) += 1;
    }
  }
  EXPECT_GT(red, 50);
  EXPECT_EQ(other, 0);
}

TEST(DocsTest, AListLayoutStacksTheChildren) {
  TestApp app;
  View& list = app.Describe(Example("layout.xml"));
  EXPECT_EQ(list.GetFirstChild()->GetRect(), (KivRect{0, 0, 200, 40}));
  EXPECT_EQ(list.GetLastChild()->GetRect(), (KivRect{0, 40, 200, 100}));
}

TEST(DocsTest, TheRegionsOfTheTabDrawBothEndsAndTheMiddleBetweenThem) {
  // The tab of the example: ends of 12 pixels around a middle of one, 30 high.
  TestApp app({{"images/tab.png", Columns(12, 1, 12, 30)}});
  View& view = app.Describe("<View size=\"100,30\">" + Example("tab.xml") + "</View>");
  FakeSurface surface(view);
  const Graphic::Bitmap& picture = surface.PaintAll();
  SavePicture(picture, "docs-tab");
  for (const int32_t y : {0, 15, 29}) EXPECT_TRUE(ShowsColumns(picture, y, 12, 88));
}

TEST(DocsTest, ANineGridKeepsItsBordersAndStretchesItsMiddleAlone) {
  // The button of the example: borders of 8 pixels around a middle of one, red on the left and blue on the right.
  TestApp app({{"images/button.png", Columns(8, 1, 8, 17)}});
  View& view = app.Describe("<View size=\"120,40\">" + Example("button.xml") + "</View>");
  FakeSurface surface(view);
  const Graphic::Bitmap& picture = surface.PaintAll();
  SavePicture(picture, "docs-button");
  for (const int32_t y : {0, 8, 20, 39}) EXPECT_TRUE(ShowsColumns(picture, y, 8, 112));
}

// What the rules of docs/packages.md say of colours and numbers, written well and not.
TEST(DocsTest, ColoursAndNumbersReadAsTheRulesSay) {
  TestApp app;
  const struct {
    const char* attribute;
    const char* getter;
    uint32_t value;
  } cases[] = {
      {R"(textcolor="FF3366CC")", "GetTextColor", 0xFF3366CC},
      {R"(textcolor="0x80000000")", "GetTextColor", 0x80000000},
      {R"(textcolor="3366CC")", "GetTextColor", 0x003366CC},
      {R"(textcolor="#FF3366CC")", "GetTextColor", 0},
      {R"(textcolor="blue")", "GetTextColor", 0xB},
      {R"(alpha="0x80")", "GetAlpha", 128},
      {R"(alpha="300")", "GetAlpha", 255},
      {R"(alpha="-1")", "GetAlpha", 255},
      {R"(alpha="half")", "GetAlpha", 0},
      {R"(alpha="")", "GetAlpha", 255},
  };
  for (const auto& [attribute, getter, value] : cases) {
    app.Describe(Format(R"(<View><Text id="t" %s/></View>)", attribute));
    EXPECT_EQ(app.Eval(Format("view:GetChild('t'):%s()", getter)), std::to_string(value)) << attribute;
  }
}

// A Text takes each of its lengths from its text, from `size`, or from anchors on both sides of that axis, as the
// autosize row of docs/packages.md says; lacking one, it is 0 in that direction.
TEST(DocsTest, ATextIsSizedInEachDirectionByItsTextItsSizeOrItsAnchors) {
  TestApp app;
  const std::pair<const char*, const char*> cases[] = {
      {"", "0 0"},
      {R"(anchors="5" margin="8,4,8,0")", "84 0"},
      {R"(anchors="10" margin="8,4,8,6")", "0 30"},
      {R"(anchors="15" margin="8,4,8,6")", "84 30"},
      {R"(anchors="5" margin="8,4,8,0" size="0,20")", "84 20"},
      {R"(size="50,20")", "50 20"},
  };
  for (const auto& [attributes, size] : cases) {
    app.Describe(Format(R"(<View size="100,40"><Text id="t" value="Hello" %s/></View>)", attributes));
    EXPECT_EQ(app.Eval("return view:GetChild('t'):GetSize()"), size) << attributes;
  }
  app.Describe(R"(<View size="100,40"><Text id="t" value="Hello" autosize="true"/></View>)");
  EXPECT_EQ(app.Eval("local w, h = view:GetChild('t'):GetSize() return w > 0, h > 0"), "true true");
}

// Traps that scripting.md points out.
TEST(DocsTest, HitTestAndMetadataWorkAsTheReferenceSays) {
  TestApp app;
  app.Describe(R"(<View size="100,100" metadatatype="card">
                    <Text id="title" metadatatype="title"/><View id="c" size="10,10" margin="20,20,0,0"/>
                  </View>)");
  app.Eval("title, c = view:GetChild('title'), view:GetChild('c')");
  const std::pair<const char*, const char*> cases[] = {
      {"c:HitTest(25, 25), c:HitTest(5, 5)", "true false"},
      {"c:SetMetadata({a = 1}); return c:GetMetadata()", "nil"},
      {"view:SetMetadata({other = {title = 'No'}}); return title:GetValue()", ""},
      {"view:SetMetadata({card = {title = 'Hello'}}); return title:GetValue(), view:GetMetadata().card.title",
       "Hello Hello"},
      {"return title:GetMetadata().card.title", "Hello"},
  };
  for (const auto& [code, result] : cases) EXPECT_EQ(app.Eval(code), result) << code;
}

}  // namespace
}  // namespace Kiv::Testing
