// The host and the package of README.md, which CMake takes from it: readme_host.exe, and the package in
// "readme/hello" beside this program.
#include <windows.h>

#include "support/Test.h"
#include "support/win32/ChildProcess.h"

namespace Kiv::Testing {
namespace {

TEST(ReadmeTest, TheHostShowsThePackageAndEndsWhenItsWindowCloses) {
  ChildProcess host(L"readme_host.exe readme/hello");
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitFor([&] { return !host.Lines().empty() || host.Ended(); })) << "The host printed nothing.";
  EXPECT_THAT(host.Lines(), ElementsAre("Hello from main"));

  HWND window = nullptr;
  ASSERT_TRUE(host.WaitFor([&] { return (window = host.Window(L"KivWin")) || host.Ended(); }));
  ASSERT_NE(window, nullptr) << "The host ended without a window.";
  wchar_t caption[16] = {};
  GetWindowTextW(window, caption, 16);
  EXPECT_STREQ(caption, L"Hello");

  // As a user closes it.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitFor([&] { return host.Ended(); })) << "The host goes on after its window has closed.";
  EXPECT_EQ(host.ExitCode(), 0u);
  EXPECT_THAT(host.Lines(), ElementsAre("Hello from main"));
}

TEST(ReadmeTest, TheHostSaysWhenThereIsNoPackage) {
  ChildProcess host(L"readme_host.exe readme/none");
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitFor([&] { return host.Ended(); }));
  EXPECT_EQ(host.ExitCode(), 1u);
  EXPECT_THAT(host.Lines(), ElementsAre("Cannot start app=\"readme/none\""));
}

}  // namespace
}  // namespace Kiv::Testing
