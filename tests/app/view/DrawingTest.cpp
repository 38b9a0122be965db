/*
 * Paints small view trees into a FakeSurface and compares single pixels or whole pictures, to pin
 * down how views clip, scroll, float, blend and cache. At paints and then reads one pixel, so the
 * changes made between two calls show together. Expected pixels are premultiplied: red at alpha
 * 0x80 reads 0x80800000. A view with partial alpha is composed on a surface that is kept between
 * paints, and several tests change the content behind its back to see that it is refreshed when
 * needed and only then.
 */
#include "app/view/Images.h"
#include "app/view/Scene.h"
#include "support/HostLog.h"

namespace Kiv::Testing {
namespace {

class DrawingTest : public testing::Test {
 protected:
  ~DrawingTest() override { PixelScale::Set(1); }

  Graphic::Pixel At(int32_t x, int32_t y) { return PixelAt(surface_.Paint(), x, y); }

  // The order of these members matters: the application comes from images_, the root needs the
  // application and the surface needs the root.
  Images images_;
  RefPtr<Application> app_ = images_.MakeApplication();
  const RefPtr<View> root_ = MakeView({0, 0, 100, 50}, "root", app_.get());
  FakeSurface surface_{*root_};
};

// Counts how often it is drawn.
class Probe final : public UIObject {
 public:
  Probe() : UIObject("Probe") {}

  // The count is at least 1 by the time it is returned, so the result is true.
  bool Draw(Graphic::Canvas&, const KivRect&, uint8_t) override { return ++draws; }

  int draws = 0;
};

TEST_F(DrawingTest, ChildrenAreClippedAndScrolledAndFloatingOnesAreNot) {
  View& first = AddView(*root_, {0, 0, 20, 20});
  View& wide = Fill(AddView(first, {10, 20, 70, 30}), kRed);
  // Moves wide from {10, 20} to the corner of first, which cuts it at x 20 and leaves the root's
  // pixel there empty.
  first.SetRelativePos({10, 20});
  Fill(AddView(*root_, {40, 0, 100, 50}), kBlue);
  EXPECT_THAT((std::array{At(0, 0), At(0, 10), At(20, 0), At(45, 0)}), ElementsAre(kRed, 0, 0, kBlue));

  // Floating lifts the clip and puts wide above the blue sibling of its parent. It keeps its
  // scrolled place and now covers x 0 to 60, where the right edge is exclusive.
  wide.SetFloating(true);
  EXPECT_THAT((std::array{At(0, 0), At(20, 0), At(45, 0), At(60, 0)}), ElementsAre(kRed, kRed, kRed, kBlue));
  // Hiding the parent hides its floating child too.
  first.SetVisible(false);
  root_->SetFloating(true);
  EXPECT_THAT((std::array{At(0, 0), At(45, 0)}), ElementsAre(0, kBlue));
}

// An object that is not a view, which fills its bounds in the coordinates that it is given.
class Patch final : public UIObject {
 public:
  explicit Patch(uint32_t color) : UIObject("Patch"), color_(color) {}

  bool Draw(Graphic::Canvas& canvas, const KivRect&, uint8_t) override {
    // Uses the object's own bounds, so the patch lands wrong if the canvas offset or those bounds
    // are off.
    canvas.DrawColor(color_, GetBounds());
    return true;
  }

 private:
  uint32_t color_;
};

void AddPatch(View& parent, const KivRect& rect, uint32_t color) {
  const auto patch = MakeRef<Patch>(color);
  patch->SetRect(rect, false);
  // Repeats the left and top of the rectangle, so that both ways of stating the position agree.
  patch->SetMargin({rect.left, rect.top, 0, 0}, false);
  parent.AddChild(patch.get());
}

// Views draw their descendants at offsets, each kind of content in its own way. Every kind, nested under moved and
// scrolled views, must land where the same content lands as a child of the root.
TEST_F(DrawingTest, NestedViewsDrawAsTheSameViewsPlacedOnTheRoot) {
  // Builds the same picture twice. Nested, each view has a position within its parent; flat, all
  // are children of the root, added in the order in which the nested tree reaches them, with the
  // offsets of their parents summed up by hand.
  const auto build = [&](View& root, bool nested) {
    // b is where the image appears on the root: {5, 4} + {10, 5} - {3, 2} = {12, 7}. Inside outer
    // it is placed at b - a + scroll = {5, 4}.
    const KivPoint a = {10, 5}, scroll = {3, 2}, b = KivPoint{5, 4} + a - scroll;
    View& outer = Fill(AddView(root, KivRect::At(a, {80, 40})), 0x80FF0000);
    View& image = AddView(nested ? outer : root, KivRect::At(nested ? b - a + scroll : b, {55, 26}));
    AddTexture(image, {.source = "frame.png", .nine_grid = {4, 4, 4, 4}});
    View& inner =
        Fill(AddView(nested ? image : root, nested ? KivRect{2, 2, 20, 12} : KivRect{2, 2, 20, 12} + b), 0xFFFFFF00);
    AddPatch(nested ? image : root, nested ? KivRect{22, 2, 30, 10} : KivRect{22, 2, 30, 10} + b, kGreen);
    // Nested, the group sits at {40, 20} in outer; flat, it needs a - scroll = {7, 3} more, which
    // gives {47, 23}.
    const KivPoint group_at = KivPoint{40, 20} + (nested ? KivPoint{} : a - scroll);
    View& group = Fill(AddView(nested ? outer : root, KivRect::At(group_at, {30, 18})), kWhite);
    AddTexture(Fill(AddView(group, {2, 2, 12, 12}), kGreen), {.source = "glass.png"});
    group.SetAlpha(128);
    const KivRect floating = {1, 1, 6, 6};
    // In the flat tree this lands at {1, 1} + {12, 7} + {2, 2} = {15, 10}, which is why (16, 11)
    // is expected to be red below.
    View& top = Fill(AddView(nested ? inner : root, nested ? floating : floating + b + KivPoint{2, 2}), kRed);
    if (nested) {
      outer.SetRelativePos(scroll);
      top.SetFloating(true);
    }
  };
  const RefPtr flat = MakeView({0, 0, 100, 50}, "flat", app_.get());
  FakeSurface flat_surface(*flat);
  build(*root_, true);
  build(*flat, false);
  for (const float scale : {1.0f, 2.0f, 1.5f}) {
    PixelScale::Set(scale);
    // Surfaces kept from the previous scale have the wrong number of pixels for this one.
    root_->ReleaseCache();
    flat->ReleaseCache();
    const Graphic::Bitmap& picture = surface_.PaintAll();
    EXPECT_TRUE(SamePixels(picture, flat_surface.PaintAll())) << "at " << scale;
    const auto at = [&](int32_t x) { return static_cast<int32_t>(static_cast<float>(x) * scale); };
    // The floating view, and the object that is not a view, which both trees draw in the same way.
    EXPECT_EQ(PixelAt(picture, at(16), at(11)), kRed) << "at " << scale;
    EXPECT_EQ(PixelAt(picture, at(38), at(12)), kGreen) << "at " << scale;
    if (scale == 1) SavePicture(picture, "nested-views");
  }
}

TEST_F(DrawingTest, AlphaAppliesToAViewAsAWholeAndDisablingHalvesIt) {
  View& group = Fill(AddView(*root_, {0, 0, 20, 20}), kRed);
  Fill(AddView(group, {0, 0, 10, 10}), kBlue);
  group.SetAlpha(128);
  // The blue child hides the red below it before the alpha is applied, so no red shows through.
  EXPECT_TRUE(SamePixel(At(5, 5), 0x80000080, 1));
  group.SetEnable(false);
  // Half of 128 is 64, or 0x40, in both alpha and blue.
  EXPECT_TRUE(SamePixel(At(5, 5), 0x40000040, 1));

  // Drawn directly, a colour has only its own alpha and an image takes the view's.
  AddTexture(AddView(group, {10, 10, 20, 20}), {.source = "green.png"});
  group.SetAlpha(255);
  EXPECT_EQ(At(5, 5), kBlue);
  // The group is still disabled, so the green image goes on at about half strength and leaves 0x80
  // of the red below it.
  EXPECT_TRUE(SamePixel(At(15, 15), 0xFF807F00, 1));
}

TEST_F(DrawingTest, ASurfaceIsDrawnAgainOnlyWhereItsContentChanged) {
  View& group = AddView(*root_, {0, 0, 40, 40});
  View& other = AddView(group, {20, 20, 30, 30});
  const auto probe = MakeRef<Probe>();
  probe->SetSize({10, 10});
  group.AddChild(probe.get());
  group.SetAlpha(200);
  surface_.Paint();

  // None of these three changes touches the probe: alpha and position only affect how the finished
  // surface is placed, and other covers 20 to 30 while the probe covers 0 to 10.
  group.SetAlpha(100);
  group.SetPos({5, 5});
  other.Update();
  surface_.PaintAll();
  EXPECT_EQ(probe->draws, 1);
  probe->Update();
  surface_.Paint();
  EXPECT_EQ(probe->draws, 2);
}

TEST_F(DrawingTest, ASurfaceHearsOfChangesMadeWhileItWasNotNeeded) {
  Texture& texture = AddTexture(AddView(*root_, {0, 0, 10, 10}), {.color = kRed});
  root_->SetAlpha(128);
  surface_.Paint();
  // At full alpha the root needs no surface, so the change to blue happens while the one painted
  // red is out of use. A stale one would read 0x80800000 below.
  root_->SetAlpha(255);
  texture.SetColor(kBlue);
  root_->SetAlpha(128);
  EXPECT_TRUE(SamePixel(At(5, 5), 0x80000080, 1));
}

TEST_F(DrawingTest, ASurfaceKeepsUpWithChangesWhoseRepaintWasDropped) {
  View& group = AddView(*root_, {0, 0, 20, 20});
  Texture& texture = AddTexture(AddView(group, {0, 0, 10, 10}), {.color = kRed});
  group.SetAlpha(128);
  surface_.Paint();

  group.LockUpdate();
  texture.SetColor(kBlue);
  // Drops the repaint but not the fact that the content changed: the update of the root must find
  // the group's surface out of date.
  group.UnlockUpdate(false);
  root_->Update();
  EXPECT_TRUE(SamePixel(At(5, 5), 0x80000080, 1));
}

TEST_F(DrawingTest, AViewTooLargeForASurfaceIsStillDrawn) {
  // A surface for this view would need 2^40 pixels.
  View& huge = AddView(*root_, {0, 0, 1 << 20, 1 << 20});
  Fill(AddView(huge, {0, 0, 10, 10}), kRed);
  AddTexture(huge, {.source = "green.png", .regions = {{.margin = {10, 0, 20, 10}, .source = {0, 0, 2, 2}}}});
  // Asks for a surface that cannot be had, so the child and the view's own image must both get
  // drawn without one.
  huge.SetLayered(true);
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(15, 5), kGreen);
}

TEST_F(DrawingTest, ANineGridKeepsItsCornersAtAnyScale) {
  AddTexture(*root_, {.source = "frame.png", .nine_grid = {4, 4, 4, 4}});
  // The root is 100 by 50, so with corners of 4 the right ones begin at x 96 and the bottom ones
  // at y 46.
  EXPECT_THAT((std::array{At(3, 3), At(96, 3), At(3, 46), At(96, 46)}), Each(kRed));
  EXPECT_THAT((std::array{At(50, 3), At(50, 46), At(3, 25), At(96, 25)}), Each(kGreen));
  EXPECT_EQ(At(50, 25), kBlue);
  SavePicture(surface_.Paint(), "nine-grid");

  PixelScale::Set(1.5f);
  root_->ReleaseCache();
  const Graphic::Bitmap& scaled = surface_.PaintAll();
  SavePicture(scaled, "nine-grid-scaled");
  // The picture is 150 by 75 and its corners are 4 * 1.5 = 6 wide, so this corner covers x 144 to
  // 149 and y 69 to 74.
  EXPECT_EQ(PixelAt(scaled, 147, 72), kRed);
  // Row 37 crosses the left, middle and right parts. A gap or a blended edge between them would
  // show as an alpha below 255.
  for (int32_t x = 0; x < 150; ++x) EXPECT_EQ(PixelAt(scaled, x, 37) >> 24, 255u) << "a seam at " << x;
}

TEST(TextureRegionTest, ANineGridLeavesOutEmptyRowsAndColumns) {
  std::vector<KivRect> sources, destinations;
  // With no top or bottom margin only 3 of the 9 parts remain. The sides keep their widths of 10
  // and 5, and the middle grows from 15 to 85.
  for (const TextureRegion& region : TextureRegion::BuildNineGrid({10, 0, 5, 0}, {30, 30})) {
    sources.push_back(region.source);
    destinations.push_back(region.GetDestination({100, 50}));
  }
  EXPECT_THAT(sources, ElementsAre(KivRect{0, 0, 10, 30}, KivRect{10, 0, 25, 30}, KivRect{25, 0, 30, 30}));
  EXPECT_THAT(destinations, ElementsAre(KivRect{0, 0, 10, 50}, KivRect{10, 0, 95, 50}, KivRect{95, 0, 100, 50}));
}

TEST_F(DrawingTest, ATextureShowsWhatItWasGivenLast) {
  Texture& texture = AddTexture(*root_, {.source = "green.png"});
  const auto expect = [&](Graphic::Pixel pixel, bool opaque) {
    EXPECT_TRUE(SamePixel(At(0, 0), pixel, 1));
    EXPECT_EQ(root_->IsOpaque(), opaque);
    // Forgets the repaints so far, so that the next check sees only those of the change after it.
    surface_.TakeInvalidations();
  };
  expect(kGreen, true);
  // The same image again is no change and asks for no repaint.
  texture.SetValue("green.png");
  EXPECT_THAT(surface_.TakeInvalidations(), IsEmpty());

  texture.SetColor(0x80FF0000);
  expect(0x80800000, false);
  // The colour has replaced the image, so the name given before must not be skipped as unchanged.
  texture.SetValue("green.png");
  expect(kGreen, true);
  texture.SetVisible(false);
  expect(0, false);
  texture.SetVisible(true);
  // An image that cannot be opened leaves nothing of the one before it and logs one message.
  texture.SetValue("missing.png");
  expect(0, false);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));
  texture.SetValue("glass.png");
  expect(0x80800000, false);
  texture.SetColor(kBlue);
  expect(kBlue, true);
  texture.SetValue("");
  expect(0, false);
}

TEST_F(DrawingTest, DescribedRegionsOutlastTheImage) {
  const TextureRegion corner = {.margin = {10, 10, 20, 20}, .source = {0, 0, 2, 2}};
  // A region given explicitly belongs to the texture and not to the image, so it still limits the
  // drawing after the image is replaced.
  Texture& texture = AddTexture(*root_, {.source = "frame.png", .regions = {corner}});
  EXPECT_EQ(At(15, 15), kRed);
  texture.SetValue("green.png");
  EXPECT_EQ(At(15, 15), kGreen);
  EXPECT_EQ(InkBounds(surface_.Paint()), corner.margin);
}

TEST_F(DrawingTest, ATextureOutlivesItsViewAndItsApplication) {
  // Holds the texture beyond ClearChildren, so that its setters run without a view to repaint.
  const RefPtr orphan = &AddTexture(AddView(*root_), {.source = "green.png"});
  root_->ClearChildren();
  orphan->SetValue("glass.png");
  orphan->SetVisible(false);

  Texture& texture = AddTexture(*root_, {.source = "green.png"});
  app_ = nullptr;
  EXPECT_EQ(At(0, 0), kGreen);
  // The image loaded earlier can be drawn without the application, but a new one cannot be loaded,
  // and the old one is not kept in its place.
  texture.SetValue("frame.png");
  EXPECT_FALSE(texture.HasImage());
}

}  // namespace
}  // namespace Kiv::Testing
