#include "app/view/Images.h"
#include "app/view/RandomTree.h"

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
      ASSERT_TRUE(SamePixels(partial.Surface().Paint(), full.Surface().PaintAll()))
          << "seed " << seed << ", step " << step;
    }
    SavePicture(partial.Surface().Paint(), "random-tree-" + std::to_string(seed));
  }
}

}  // namespace
}  // namespace Kiv::Testing
