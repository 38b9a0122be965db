#include "app/view/Images.h"
#include "app/view/RandomTree.h"
#include "foundation/Strings.h"
#include "support/Package.h"

namespace Kiv::Testing {
namespace {

// Twin trees go through the same changes. One paints only what it invalidated, and keeps its surfaces throughout; the
// other draws each picture from nothing.
TEST(PartialRepaintTest, GivesTheSamePixelsAsAFullOne) {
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
    SavePicture(partial.Surface().Paint(), "random-tree-" + std::to_string(seed));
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
