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

// Headless only, where no menu waits for a user and no key reaches a window.
TEST(HeadlessSystemServices, EveryFunctionSurvivesHostileArguments) {
  TestApp app;
  app.Eval(R"(
    local cyclic = {}; cyclic.self = cyclic; cyclic[1] = cyclic
    local object = UI.View()
    local hostile = table.pack(nil, 0/0, 1/0, -1/0, 2^63, math.mininteger, '', 'http://x', {}, cyclic,
                               {{cmd = 0/0, text = 1e308}}, {[true] = 1}, print, coroutine.create(print), object)
    calls = 0
    local function walk(table, seen)
      for name, entry in pairs(table) do
        if type(entry) == 'function' then
          for i = 1, hostile.n + 1 do
            for j = 1, hostile.n + 1 do
              calls = calls + 1
              pcall(entry, hostile[i], hostile[j], hostile[i], hostile[j])
            end
          end
        elseif type(entry) == 'table' and not seen[entry] then
          seen[entry] = true
          walk(entry, seen)
        end
      end
    end
    walk({System, Console, Notification}, {})
    Notification.Notify(nil, nil, {1, 'two', {3}})
    Notification.Unlisten(nil))");
  EXPECT_GT(std::stoi(app.Eval("calls")), 1000);
  Testing::TakeLog();
  Platform::Headless::TakeOpenedUrls();
}

}  // namespace
}  // namespace Kiv
