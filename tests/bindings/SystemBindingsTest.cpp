#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/CommaLocale.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TakeLog;
using Testing::TestApp;

class SystemBindingsTest : public testing::Test {
 protected:
  TestApp app_;
};

TEST_F(SystemBindingsTest, TimeAndTheSystemsName) {
  EXPECT_EQ(app_.Eval("return System.GetOS()"), "Windows");
  const auto tick = std::stoll(app_.Eval("return System.Tick()"));
  EXPECT_GE(tick, 0);
  EXPECT_NEAR(tick, static_cast<uint32_t>(Platform::GetUptime()), 1000);

  std::tm march{};
  march.tm_year = 124, march.tm_mon = 2, march.tm_mday = 5, march.tm_hour = 10, march.tm_min = 20, march.tm_sec = 30;
  EXPECT_EQ(app_.Eval("return System.Strptime('2024-03-05 10:20:30', '%Y-%m-%d %H:%M:%S')"),
            std::to_string(std::mktime(&march)));
  const std::pair<const char*, const char*> cases[] = {
      // An hour and a minute later, whatever the zone.
      {"System.Strptime('2024-03-05 11:21', '%Y-%m-%d %H:%M') - System.Strptime('2024-03-05 10:20', '%Y-%m-%d %H:%M')",
       "3660"},
      {"System.Strptime('5 March', '%Y-%m-%d')", "-1"},
      // Without a date the moment lies before 1970.
      {"System.Strptime('10:20', '%H:%M')", "-1"},
      {"System.Strptime('2100-01-01', '%Y-%m-%d') < 0", "true"},
      {"math.type(System.Strptime('2024-03-05', '%Y-%m-%d'))", "integer"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
  EXPECT_THAT(app_.ErrorOf("System.Strptime('2024')"), HasSubstr("string expected, got no value"));
}

TEST_F(SystemBindingsTest, ConsoleWritesLinesAndDumpsToTheDebugger) {
  app_.Eval("Console.Log('one line'); Console.Log(5); Console.Table('text'); Console.Log()");
  EXPECT_THAT(TakeLog(), ElementsAre("one line"));

  app_.Eval("Console.Log({5, 'five', 2.5, {}, b = true, a = {x = false, [2] = 0.1}})");
  EXPECT_THAT(TakeLog(), ElementsAre("\n{"
                                     "\n    [a] = {"
                                     "\n        [x] = false"
                                     "\n        [1] = null"
                                     "\n        [2] = 0.1"
                                     "\n    }"
                                     "\n    [b] = true"
                                     "\n    [1] = 5"
                                     "\n    [2] = \"five\""
                                     "\n    [3] = 2.5"
                                     "\n    [4] = {"
                                     "\n    }"
                                     "\n}"));
  app_.Eval("Console.Table({1 / 3})");
  EXPECT_THAT(TakeLog(), ElementsAre("\n{\n    [1] = 0.333333\n}"));
  EXPECT_THAT(app_.ErrorOf("Console.Table({[true] = 1})"), HasSubstr("number or string key expected, got boolean"));
}

// Numbers in a dump are C's, written without switching the locale of the whole process, which other threads use.
TEST_F(SystemBindingsTest, ConsoleLeavesTheLocaleAlone) {
  const Testing::CommaLocale locale;
  EXPECT_EQ(Testing::CountPointsDuring([&] {
              for (int i = 0; i < 300; ++i) {
                app_.Eval("Console.Table({2.5})");
                ASSERT_THAT(TakeLog(), ElementsAre("\n{\n    [1] = 2.5\n}"));
              }
            }),
            0);
}

TEST_F(SystemBindingsTest, TheCommandLineAndGuids) {
  // The arguments that this program was started with, as the system gives them.
  const std::vector<std::string> arguments = testing::internal::GetArgvs();
  app_.Eval("args, count = System.Environment.GetCommandLineArgs()");
  EXPECT_EQ(app_.Eval("return count, #args"),
            std::to_string(arguments.size()) + " " + std::to_string(arguments.size()));
  for (size_t i = 0; i < arguments.size(); ++i)
    EXPECT_EQ(app_.Eval("args[" + std::to_string(i + 1) + "]"), arguments[i]);

  const std::string guid = app_.Eval("System.Guid.NewGuid()");
  // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
  ASSERT_EQ(guid.size(), 36u) << guid;
  for (size_t i = 0; i < guid.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    EXPECT_TRUE(dash ? guid[i] == '-' : std::isxdigit(guid[i]) && !std::islower(guid[i])) << guid;
  }
  EXPECT_EQ(app_.Eval("System.Guid.NewGuid() ~= System.Guid.NewGuid()"), "true");
}

TEST_F(SystemBindingsTest, ConstantsHaveTheSystemsValues) {
  EXPECT_EQ(app_.Eval("local i = System.Input; return i.EXTENDEDKEY, i.KEYUP, i.MOVE, i.LEFTDOWN, i.LEFTUP,"
                      "i.RIGHTDOWN, i.RIGHTUP, i.MIDDLEDOWN, i.MIDDLEUP, i.XDOWN, i.WHEEL, i.VIRTUALDESK, i.ABSOLUTE"),
            "1 2 1 2 4 8 16 32 64 128 2048 16384 32768");
  EXPECT_EQ(app_.Eval("local c = System.Command; return c.CUT, c.COPY, c.PASTE, c.SELECTALL, c.QUIT, c.USER"),
            "100 101 102 103 104 9000");
}

TEST_F(SystemBindingsTest, ServicesCheckTheirArguments) {
  EXPECT_EQ(app_.Eval("return System.Window.PopupMenu('menu'), System.Window.PopupMenu()"), "-1 -1");
  EXPECT_THAT(TakeLog(), Each("PopMenu:bad argument #1(expect table)"));
  const std::pair<const char*, const char*> cases[] = {
      {"System.Input.KeybdEvent(65, 0)", "number expected, got no value"},
      {"System.Input.MouseEvent(1, 'x', 0, 0)", "number expected, got string"},
      {"System.Window.SetCursor()", "string expected, got no value"},
      {"System.SysCommand.OpenURLInBrowser({})", "string expected, got table"},
      {"System.Window.PopupMenu({print})", "value or table expected, got function"},
  };
  for (const auto& [code, expected] : cases) EXPECT_THAT(app_.ErrorOf(code), HasSubstr(expected)) << code;
}

TEST_F(SystemBindingsTest, OnlyWebAndMailUrlsAreOpened) {
  // None of these reaches the system: a path or a file names a program to run, and a quote or a control character
  // would end the browser's argument.
  for (const char* url : {"C:\\Windows\\System32\\calc.exe", "file:///C:/Windows/System32/calc.exe", "calc",
                          "\\\\server\\share\\setup.exe", "javascript:alert(1)", " http://example.com", "",
                          "https://example.com/\" --new-window file:///C:/", "http://example.com/\tx"}) {
    app_.Eval(std::string("System.SysCommand.OpenURLInBrowser([==[") + url + "]==])");
    EXPECT_THAT(TakeLog(), ElementsAre("OpenURLInBrowser:refused, only http, https and mailto URLs are opened")) << url;
  }
}

}  // namespace
}  // namespace Kiv
