#include "support/FakeSurface.h"
#include "support/Package.h"
#include "support/Pixels.h"
#include "support/RefusedMemory.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TestApp;

class CanvasBindingsTest : public testing::Test {
 protected:
  CanvasBindingsTest() {
    app_.Describe(R"(<View size="40,40"/>)");
    app_.Eval("canvas = UI.Canvas(); canvas:SetSize(40, 40); view:AddChild(canvas)");
    surface_.emplace(*(*app_).GetRootView(""));
  }

  Graphic::Pixel At(int x, int y) { return Testing::PixelAt(surface_->Paint(), x, y); }

  TestApp app_;
  std::optional<Testing::FakeSurface> surface_;
};

TEST_F(CanvasBindingsTest, PathsFillWithTheFillStyle) {
  app_.Eval(R"(canvas:SetFillStyle(0xFF00FF00)
               canvas:BeginPath(); canvas:Rectangle(0, 0, 10, 10); canvas:Fill())");
  EXPECT_EQ(At(5, 5), 0xFF00FF00u);
  EXPECT_EQ(At(15, 15), 0u);

  // A gradient replaces the colour, and a colour the gradient.
  app_.Eval(R"(local g = canvas:CreateLinearGradient(10, 0, 20, 0)
               g:AddColorStop(0, 0xFFFF0000); g:AddColorStop(1, 0xFFFF0000); g:AddColorStop(2, 0xFF0000FF)
               canvas:SetFillStyle(g)
               canvas:BeginPath(); canvas:Rectangle(10, 0, 10, 10); canvas:Fill()
               canvas:SetFillStyle(0xFF0000FF)
               canvas:BeginPath(); canvas:Rectangle(20, 0, 10, 10); canvas:Fill())");
  EXPECT_EQ(At(15, 5), 0xFFFF0000u);
  EXPECT_EQ(At(25, 5), 0xFF0000FFu);

  app_.Eval("canvas:ClearRect(0, 0, 40, 5)");
  EXPECT_EQ(At(5, 2), 0u);
  EXPECT_EQ(At(5, 7), 0xFF00FF00u);
}

TEST_F(CanvasBindingsTest, ShapesDrawInTheDrawMode) {
  app_.Eval(R"(canvas:SetDrawStyle(0xFFFF0000); canvas:SetDrawMode(0)
               canvas:DrawRectangle(0, 20, 10, 10)
               canvas:SetDrawMode(1); canvas:SetStrokeWidth(2)
               canvas:DrawRectangle(20, 20, 10, 10))");
  EXPECT_EQ(At(5, 25), 0xFFFF0000u);
  EXPECT_EQ(At(25, 25), 0u);  // Only the outline of a stroked one.
  EXPECT_EQ(At(20, 25), 0xFFFF0000u);
}

TEST_F(CanvasBindingsTest, AnyObjectDrawsIntoABox) {
  app_.Eval(R"(local other = UI.Canvas(); other:SetSize(10, 10)
               other:SetFillStyle(0xFF0000FF); other:BeginPath(); other:Rectangle(0, 0, 10, 10); other:Fill()
               canvas:DrawCanvas(other, 0, 0, 20, 20)
               canvas:DrawText(UI.Text(), 0, 0, 5, 5))");
  EXPECT_EQ(At(15, 15), 0xFF0000FFu);
}

// What a script cannot have is a script error, after which the script and everything else go on.
TEST_F(CanvasBindingsTest, RunningOutOfMemoryIsAScriptError) {
  {
    const Testing::RefuseSkiaAllocations refused(64 * 1024);
    EXPECT_EQ(app_.ErrorOf("canvas:MoveTo(0, 0); for i = 1, 1 << 17 do canvas:LineTo(i, i) end"), "not enough memory");
  }
  // The path that could not grow is empty, and takes what comes next.
  app_.Eval(R"(canvas:SetStrokeStyle(0xFFFF0000); canvas:SetStrokeWidth(4); canvas:Stroke()
               canvas:SetFillStyle(0xFF00FF00); canvas:Rectangle(0, 0, 10, 10); canvas:Fill())");
  EXPECT_EQ(At(5, 5), 0xFF00FF00u);
  EXPECT_EQ(At(20, 20), 0u);

  // A save whose record cannot be had: until the saves that were open are restored nothing is drawn, and then the
  // canvas draws as new.
  app_.Eval("for i = 1, 40 do canvas:Save(); canvas:Translate(0, 0.5) end");
  {
    const Testing::RefuseSkiaAllocations refused(1);
    EXPECT_EQ(app_.ErrorOf("canvas:Save(); canvas:Translate(1, 0)"), "not enough memory");
  }
  app_.Eval("canvas:BeginPath(); canvas:Rectangle(0, 0, 40, 40); canvas:Fill()");
  EXPECT_EQ(At(30, 30), 0u);
  app_.Eval(R"(for i = 1, 41 do canvas:Restore() end
               for i = 1, 80 do canvas:Save(); canvas:Translate(0.25, 0.25) end
               canvas:BeginPath(); canvas:Rectangle(0, 0, 10, 10); canvas:Fill()
               for i = 1, 80 do canvas:Restore() end)");
  EXPECT_EQ(At(25, 25), 0xFF00FF00u);
  EXPECT_EQ(At(30, 30), 0u);

  // A canvas whose pixels cannot be had says so when it is drawn on, and works again at a size that fits.
  app_.Eval("canvas:SetSize(30000, 30000)");
  EXPECT_EQ(app_.ErrorOf("canvas:DrawLine(0, 0, 10, 10)"), "not enough memory");
  app_.Eval(R"(canvas:SetSize(40, 40)
               canvas:BeginPath(); canvas:Rectangle(0, 0, 10, 10); canvas:Fill())");
  EXPECT_EQ(At(5, 5), 0xFF00FF00u);
}

TEST_F(CanvasBindingsTest, ArgumentsAreChecked) {
  const std::pair<const char*, const char*> cases[] = {
      {"canvas:DrawText('text', 0, 0, 1, 1)", "UIObject expected, got string"},
      {"canvas:DrawView(canvas:CreateLinearGradient(0, 0, 1, 1), 0, 0, 1, 1)", "UIObject expected, got userdata"},
      {"canvas:SetFillStyle(UI.View())", "Gradient expected, got userdata"},
      {"canvas:SetStrokeStyle('red')", "number expected, got string"},
      {"canvas:SetDrawStyle()", "number expected, got no value"},
      {"canvas:CreateRadialGradient(0, 0, 1):GetID()", "number expected, got no value"},
      {"canvas:CreateLinearGradient(0, 0, 1, 1):SetAlpha(1)", "attempt to call a nil value"},
  };
  for (const auto& [code, expected] : cases) EXPECT_THAT(app_.ErrorOf(code), HasSubstr(expected)) << code;
  EXPECT_EQ(app_.Eval("return canvas:CreateRadialGradient(0, 0, 1, 2, 2, 3):GetType()"), "Gradient");
}

}  // namespace
}  // namespace Kiv
