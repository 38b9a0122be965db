// The package of README.md, which CMake takes from it into "readme/hello" beside this program. Headless there is no
// host to build, so the test starts the package as that host does, and looks at what its window shows.
#include <kiv/http.h>
#include <kiv/launcher.h>

#include "app/Application.h"
#include "app/view/View.h"
#include "graphics/Canvas.h"
#include "support/HostLog.h"
#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::InkBounds;
using Testing::PixelAt;

TEST(ReadmeTest, ThePackageShowsItsWindowWithItsText) {
  const Testing::TempDir storage;
  KivApplication* app = kivStartApp(("app=\"readme/hello\" storage=\"" + storage.Path() + '"').c_str(), nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("Hello from main"));
  EXPECT_EQ(kivGetRootViewCount(app), 1);
  View* const window = FromHandle(kivGetRootView(app, "main"));
  ASSERT_NE(window, nullptr);

  // The window is painted as its container paints it, and the words of the README are what a reader sees there.
  const RefPtr picture = Graphic::Bitmap::Create(window->GetSize());
  Graphic::Canvas canvas(picture);
  window->Draw(canvas, window->GetBounds(), 255);
  Testing::SavePicture(*picture, "readme");
  EXPECT_EQ(window->GetSize(), (KivSize{240, 80}));
  constexpr Graphic::Pixel kBackground = 0xFF2D5F8B;
  EXPECT_EQ(PixelAt(*picture, 0, 0), kBackground);
  EXPECT_EQ(PixelAt(*picture, 239, 79), kBackground);
  // "Hello, kiv" in white from its margin on: a line of text some ten letters wide.
  const KivRect ink = InkBounds(*picture, kBackground);
  EXPECT_GE(ink.left, 24);
  EXPECT_GE(ink.top, 28);
  EXPECT_GE(ink.Width(), 50) << "The text is not drawn.";
  EXPECT_GE(ink.Height(), 7);
  // Smoothed letters are white at their hearts, and blend into the background at their edges.
  int light = 0;
  for (int32_t y = ink.top; y < ink.bottom; ++y) {
    for (int32_t x = ink.left; x < ink.right; ++x) light += (PixelAt(*picture, x, y) & 0xC0C0C0) == 0xC0C0C0;
  }
  EXPECT_GT(light, 20);
  EXPECT_EQ(kivEndApp(app), 1);
  kivHTTPShutdown();
}

}  // namespace
}  // namespace Kiv
