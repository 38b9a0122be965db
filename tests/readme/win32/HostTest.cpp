// The host and the package of README.md, which CMake takes from it: readme_host.exe, and the package in
// "readme/hello" beside this program.
#include <windows.h>

#include "platform/win32/Wide.h"
#include "support/TempDir.h"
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
  EXPECT_THAT(host.Lines(), ElementsAre(R"(Cannot open "app.xml".)", "Cannot start app=\"readme/none\""));
}

// A path and a log that are not ASCII reach kiv and the console whole.
TEST(ReadmeTest, TheHostTakesAndPrintsTextThatIsNotAscii) {
  const TempDir dir;
  const std::string package = dir.MakeFolder("Grüße ü");
  dir.Write("Grüße ü/app.xml", R"(<Application id="greetings"><Script value="main.lua"/></Application>)");
  // The system may pass the log on in the ANSI code page, as Wine 8 does, and there only what it holds survives.
  dir.Write("Grüße ü/main.lua", R"(Console.Log("Grüße, café"))");
  ChildProcess host(L"readme_host.exe \"" + Platform::utf8_to_wide(package) + L'"');
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitFor([&] { return !host.Lines().empty(); })) << "The host printed nothing.";
  EXPECT_THAT(host.Lines(), ElementsAre("Grüße, café"));
  EXPECT_TRUE(dir.Has("Grüße ü.storage/.webcache"));

  dir.MakeFolder("Grüße ä");
  ChildProcess refused(L"readme_host.exe \"" + Platform::utf8_to_wide(dir.Path("Grüße ä")) + L'"');
  ASSERT_TRUE(refused.WaitFor([&] { return refused.Ended(); }));
  EXPECT_EQ(refused.ExitCode(), 1u);
  EXPECT_THAT(refused.Lines(),
              ElementsAre(R"(Cannot open "app.xml".)", "Cannot start app=\"" + dir.Path("Grüße ä") + '"'));
}

}  // namespace
}  // namespace Kiv::Testing
