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

}  // namespace
}  // namespace Kiv::Testing
