// The package of README.md, which CMake takes from it into "readme/hello" beside this program. Headless there is no
// host to build, so the test starts the package as that host does.
#include <kiv/http.h>
#include <kiv/launcher.h>

#include "support/HostLog.h"
#include "support/TempDir.h"
#include "support/Test.h"

namespace Kiv {
namespace {

TEST(ReadmeTest, ThePackageShowsItsWindow) {
  const Testing::TempDir storage;
  KivApplication* app = kivStartApp(("app=\"readme/hello\" storage=\"" + storage.Path() + '"').c_str(), nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("Hello from main"));
  EXPECT_EQ(kivGetRootViewCount(app), 1);
  EXPECT_NE(kivGetRootView(app, "main"), nullptr);
  EXPECT_EQ(kivEndApp(app), 1);
  kivHTTPShutdown();
}

}  // namespace
}  // namespace Kiv
