#include "platform/headless/BrowserDriver.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TestApp;

// With no display, the services answer as the system does when it has none to offer.
TEST(HeadlessSystemServices, AnswerAsAFailingSystem) {
  TestApp app;
  const std::pair<const char*, const char*> cases[] = {
      {"System.Screen.GetScreenSize()", "0 0"},
      {"System.Screen.GetWorkArea()", "0 0 0 0"},
      {"System.Window.Clipboard.GetText()", ""},
      {"System.Window.PopupMenu({{cmd = 9001, text = 'Item'}})", "-1"},
      {"select('#', System.Window.ShowAll())", "0"},
      {"select('#', System.Window.SetCursor('HAND'))", "0"},
      {"select('#', System.Input.KeybdEvent(65, 0, 0))", "0"},
      {"select('#', System.Input.MouseEvent(1, 2, 3, 4))", "0"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app.Eval(code), expected) << code;
}

TEST(HeadlessSystemServices, TheConsoleWritesUtf8) {
  TestApp app;
  app.Eval("Console.Log('é 世 😀')");
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("é 世 😀"));
}

TEST(HeadlessSystemServices, WebAndMailUrlsGoToTheSystemAsTheyAre) {
  TestApp app;
  app.Eval("System.SysCommand.OpenURLInBrowser('https://example.com/ä?q=1')");
  app.Eval("System.SysCommand.OpenURLInBrowser('HTTP://example.com')");
  app.Eval("System.SysCommand.OpenURLInBrowser('mailto:someone@example.com')");
  app.Eval("System.SysCommand.OpenURLInBrowser('file:///bin/sh')");
  Testing::TakeLog();
  EXPECT_THAT(Platform::Headless::TakeOpenedUrls(),
              ElementsAre("https://example.com/ä?q=1", "HTTP://example.com", "mailto:someone@example.com"));
}

}  // namespace
}  // namespace Kiv
