#include "app/view/Images.h"
#include "app/view/Scene.h"
#include "graphics/Canvas.h"
#include "support/headless/Allocations.h"

namespace Kiv::Testing {
namespace {

TEST(ViewCostTest, AnEmptyViewIsOneAllocation) {
  const RefPtr first = MakeRef<View>();
  EXPECT_EQ(CountAllocations([] { (void)MakeRef<View>(); }), 1u);
}

TEST(ViewCostTest, DrawingAndHitTestingAllocateNothing) {
  const RefPtr root = MakeView({0, 0, 100, 100});
  for (int32_t i = 0; i < 10; ++i) {
    View& row = Fill(AddView(*root, {0, 10 * i, 100, 10 * i + 10}), kRed);
    Fill(AddView(row, {0, 0, 10, 10}), kBlue).SetFloating(i % 3 == 0);
    row.SetLayered(i % 2 == 0);
  }
  Graphic::Canvas canvas(Graphic::Bitmap::Create({100, 100}));
  const auto use = [&] {
    root->Draw(canvas, root->GetBounds(), 255);
    root->HitTestView({5, 15});
  };
  use();
  EXPECT_EQ(CountAllocations(use), 0u);
}

// A view drawn through a picture of its own, layered or translucent, keeps all it draws there, so a second picture of
// its textures would only take memory.
TEST(ViewCostTest, AViewWithAPictureOfItsOwnKeepsOne) {
  constexpr KivSize kSize = {200, 100};
  constexpr auto kPicture = static_cast<ptrdiff_t>(4 * kSize.width * kSize.height);
  const Images images;
  const std::pair<const char*, std::function<void(View&)>> kWays[] = {
      {"layered", [](View& view) { view.SetLayered(true); }},
      {"translucent", [](View& view) { view.SetAlpha(128); }},
  };
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.first);
    const RefPtr application = images.MakeApplication();
    const RefPtr root = MakeView(KivRect::At({}, kSize), "root", application.get());
    AddTexture(*root, {.source = "frame.png", .nine_grid = {4, 4, 4, 4}});
    Graphic::Canvas canvas(Graphic::Bitmap::Create(kSize));
    // What the view holds more after the change and a repaint.
    const auto kept = [&](const std::function<void()>& change) {
      const size_t before = AllocatedBytes();
      change();
      root->Draw(canvas, root->GetBounds(), 255);
      return static_cast<ptrdiff_t>(AllocatedBytes() - before);
    };

    // Without a picture of its own, the view keeps its textures.
    EXPECT_THAT(kept([] {}), testing::AllOf(testing::Gt(kPicture), testing::Lt(kPicture * 3 / 2)));
    EXPECT_LT(kept([&] { way.second(*root); }), kPicture / 2);
    EXPECT_LT(kept([&] { root->Invalidate({10, 10, 20, 20}); }), kPicture / 2);
    root->ReleaseCache();
    EXPECT_THAT(kept([] {}), testing::AllOf(testing::Gt(kPicture), testing::Lt(kPicture * 3 / 2)));
  }
}

}  // namespace
}  // namespace Kiv::Testing
