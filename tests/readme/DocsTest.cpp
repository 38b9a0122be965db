// The examples of docs/packages.md, which CMake takes from it into "readme/docs" beside this program, drawn with
// pictures of the sizes that they expect, and compared with what the document says they show.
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
