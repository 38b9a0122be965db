#include "app/view/Images.h"
#include "app/view/RandomTree.h"
#include "foundation/Strings.h"
#include "support/Package.h"

namespace Kiv::Testing {
namespace {

// At a fractional scale a view's edges fall between physical pixels, where a picture drawn from a surface reaches
// one pixel further than a rectangle filled in place.
class PartialRepaintAtScaleTest : public testing::TestWithParam<float> {
 protected:
  PartialRepaintAtScaleTest() { PixelScale::Set(GetParam()); }
  ~PartialRepaintAtScaleTest() override { PixelScale::Set(1); }
};

INSTANTIATE_TEST_SUITE_P(Scales, PartialRepaintAtScaleTest, testing::Values(1.0f, 1.25f, 1.5f, 2.0f));

// Twin trees go through the same changes. One paints only what it invalidated, and keeps its surfaces throughout; the
// other draws each picture from nothing.
TEST_P(PartialRepaintAtScaleTest, GivesTheSamePixelsAsAFullOne) {
  const Images images;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const RefPtr application = images.MakeApplication();
    RandomTree partial(seed, *application);
    RandomTree full(seed, *application);
    // Some hosts paint at once, in the middle of whatever is changing.
    if (seed % 4 == 0) partial.Surface().on_invalidate = [&] { partial.Surface().Paint(); };

    for (int step = 0; step < 400; ++step) {
      partial.Change();
      full.Change();
      if (step % (seed % 3 + 1) != 0) continue;
      full.Root().ReleaseCache();
      // What a view changed without asking for a repaint the host has not been told of, so only a picture painted
      // whole is sure to show it.
      const Graphic::Bitmap& picture =
          partial.TakeDroppedRepaint() ? partial.Surface().PaintAll() : partial.Surface().Paint();
      ASSERT_TRUE(SamePixels(picture, full.Surface().PaintAll())) << "seed " << seed << ", step " << step;
    }
    if (GetParam() == 1) SavePicture(partial.Surface().Paint(), "random-tree-" + std::to_string(seed));
  }
}

// A part of a view that keeps a picture changes, and that picture is drawn at an odd offset, where each pixel of it
// falls across two of its parent's. Whatever keeps a picture above it, or paints it, has to mend both.
TEST_P(PartialRepaintAtScaleTest, APictureAtAnOddOffsetIsMendedWhereverItReaches) {
  struct Case {
    const char* name;
    uint8_t outer_alpha;
    bool outer_layered;
    uint8_t inner_alpha;  // The inner view lies at (1, 1) in the outer one, and the part that changes at (3, 3) in it.
    bool inner_layered;
  };
  const Case kCases[] = {
      {"translucent", 255, false, 128, false},
      {"layered", 255, false, 255, true},
      {"layered in translucent", 128, false, 255, true},
      {"translucent in layered", 255, true, 200, false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const auto build = [&](View& root, uint32_t color) -> Texture& {
      View& outer = Fill(AddView(root, {0, 0, 23, 23}), 0xFF203040);
      outer.SetAlpha(test.outer_alpha);
      outer.SetLayered(test.outer_layered);
      View& inner = Fill(AddView(outer, {1, 1, 22, 22}), 0xFFFFFFFF);
      inner.SetAlpha(test.inner_alpha);
      inner.SetLayered(test.inner_layered);
      return AddTexture(AddView(inner, {3, 3, 8, 8}), {.color = color});
    };
    const RefPtr application = MakeRef<Application>(nullptr);
    const RefPtr root = MakeView({0, 0, 25, 25}, "root", application.get());
    FakeSurface surface(*root);
    Texture& changed = build(*root, kRed);
    surface.Paint();
    changed.SetColor(kBlue);

    const RefPtr fresh = MakeView({0, 0, 25, 25}, "fresh", application.get());
    FakeSurface fresh_surface(*fresh);
    build(*fresh, kBlue);
    const Graphic::Bitmap& expected = fresh_surface.PaintAll();
    EXPECT_TRUE(SamePixels(surface.Paint(), expected)) << "painted in part";
    EXPECT_TRUE(SamePixels(surface.PaintAll(), expected)) << "painted whole";
  }
}

// A script changes a view under its own update lock and lets the repaint go. Whatever keeps a picture of that view,
// the next repaint of the place shows it as it is now.
TEST(PartialRepaintTest, APictureKeptAboveAViewShowsWhatTheViewChangedWithoutARepaint) {
  struct Case {
    const char* name;
    const char* ancestors;  // The views that the child is in, with %s where it goes.
    KivPoint point;         // Inside the child.
    uint32_t now;           // What the child looks like there, after the change.
  };
  const Case kCases[] = {
      {"translucent", R"(<View size="20,20" alpha="128">%s</View>)", {5, 5}, 0x80000080},
      {"layered", R"(<View size="20,20" layered="true">%s</View>)", {5, 5}, 0xFF0000FF},
      {"layered in translucent",
       R"(<View size="20,20" alpha="128"><View size="20,20" layered="true">%s</View></View>)",
       {5, 5},
       0x80000080},
      {"translucent in layered, and moved",
       R"(<View size="20,20" layered="true"><View size="18,18" margin="2,2,0,0" alpha="128">%s</View></View>)",
       {9, 9},
       0x80000080},
      {"floating and translucent",
       R"(<View size="20,20"><View size="20,20" alpha="128" floating="true">%s</View></View>)",
       {5, 5},
       0x80000080},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const auto description = [&](const char* color) {
      const std::string child =
          Format(R"(<View id="child" size="12,12" margin="4,4,0,0"><Texture id="fill" color="%s"/></View>)", color);
      return Format(R"(<View size="20,20">%s</View>)", Format(test.ancestors, child.c_str()).c_str());
    };
    TestApp app;
    View& changed = app.Describe(description("FFFF0000"));
    FakeSurface surface(changed);
    surface.Paint();
    surface.TakeInvalidations();
    app.Eval(R"(local child = view:GetUIObject('child')
                child:LockUpdate()
                child:GetTexture('fill'):SetValue(0xFF0000FF)
                child:UnlockUpdate(false))");
    EXPECT_THAT(surface.TakeInvalidations(), IsEmpty());

    View& fresh = app.Describe(description("FF0000FF"));
    FakeSurface fresh_surface(fresh);
    const Graphic::Bitmap& expected = fresh_surface.PaintAll();
    EXPECT_TRUE(SamePixel(PixelAt(expected, test.point.x, test.point.y), test.now, 1));
    EXPECT_TRUE(SamePixels(surface.PaintAll(), expected));
    // Something else asks for the place.
    app.Eval("view:Update()");
    EXPECT_TRUE(SamePixels(surface.Paint(), expected));
  }
}

}  // namespace
}  // namespace Kiv::Testing
