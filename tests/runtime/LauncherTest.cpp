#include <kiv/http.h>
#include <kiv/launcher.h>
#include <kiv/view_manager.h>

#include <algorithm>

#include "runtime/StartupConfig.h"
#include "support/CommaLocale.h"
#include "support/HostLog.h"
#include "support/HttpServer.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::PackageForm;
using Testing::TakeLog;
using Testing::TakeNotes;

// The launcher starts the HTTP client each time, and the host shuts it down as often.
int http_starts = 0;

KivApplication* StartApp(const char* line, void (*created)(KivApplication*)) {
  if (line && *line) ++http_starts;
  return kivStartApp(line, created);
}

// The application that the launcher handed to the host's callback last.
KivApplication* created_app = nullptr;

void Created(KivApplication* app) {
  created_app = app;
  Testing::InstallNote(kivGetScriptEngine(app));
}

std::string WithBackslashes(std::string path) {
  std::ranges::replace(path, '/', '\\');
  return path;
}

class LauncherTest : public testing::Test {
 protected:
  ~LauncherTest() override {
    // The settings last for the process, and the log goes back to the test. A line without a package still makes
    // the storage folders, which are left in this test's own folder.
    StartApp(("app=\"\" scale=\"1\" storage=\"" + data_.Path() + '"').c_str(), nullptr);
    for (; http_starts > 0; --http_starts) kivHTTPShutdown();
    Testing::CaptureLog();
  }

  const Testing::TempDir data_;
};

TEST_F(LauncherTest, StartsTheHttpClientWithTheProxyAndTheCacheAsItsDownloadFolder) {
  // The proxy is read on the first start of the process, so this test comes first.
  Testing::HttpServer proxy;
  const std::string line =
      "app=\"\" storage=\"" + data_.Path() + "\" proxy=\"HTTP,127.0.0.1," + std::to_string(proxy.Port()) + '"';
  StartApp(line.c_str(), nullptr);
  char folder[512] = {};
  int32_t size = sizeof folder;
  ASSERT_EQ(kivHTTPGetDownloadDirectory(folder, &size), 0u);
  EXPECT_THAT(folder, AllOf(StartsWith(data_.Path()), EndsWith("/.webcache/")));

  // A session without a proxy of its own goes through the launcher's.
  KivHttpSession* const session = kivHTTPOpen(KIV_HTTP_METHOD_GET, "http://far.invalid/x", nullptr, nullptr,
                                              [](KivHttpSession*, void*, KivHttpResult) {});
  ASSERT_EQ(kivHTTPSendRequest(session), 0u);
  ASSERT_TRUE(proxy.WaitForRequests(1));
  EXPECT_THAT(proxy.Requests()[0].head, StartsWith("CONNECT far.invalid:80 HTTP/1.1\r\n"));
  kivHTTPClose(session);
}

TEST_F(LauncherTest, StartsAPackageFromAFolderOrAZipWithItsFoldersMounted) {
  for (const PackageForm form : {PackageForm::kFolder, PackageForm::kZip}) {
    const Testing::Package package({{"main.lua", "function started() note('started', __APP ~= nil) end"},
                                    {"app.xml", R"(<Application id="chess"><Script value="main.lua"/>
                                                     <Event><OnStartup value="started"/></Event></Application>)"}},
                                   form);
    const std::string name = form == PackageForm::kZip ? "package.zip" : "package";
    // A folder may be written the Windows way, with a backslash at the end.
    const std::string app = form == PackageForm::kZip ? package.Path() : WithBackslashes(package.Path()) + '\\';
    const std::string line = "storage=\"" + data_.Path() + "\" scale=\"1.5\" app=\"" + app + '"';

    KivApplication* const started = StartApp(line.c_str(), Created);
    ASSERT_NE(started, nullptr) << name;
    EXPECT_EQ(started, created_app);
    EXPECT_THAT(TakeNotes(), ElementsAre("started true"));
    EXPECT_EQ(kivGetApplicationID(started, nullptr, 0), 5);
    EXPECT_EQ(kivGetPixelScale(), 1.5f);

    // Each package has a storage folder of its own, with the cache in it.
    const std::string storage = name + ".storage";
    data_.Write(storage + "/s.xml", R"(<View id="from storage"/>)");
    data_.Write(storage + "/.webcache/c.xml", R"(<View id="from cache"/>)");
    for (const char* path : {"storage:s.xml", "cache:c.xml"}) {
      KivView* const view = kivCreateRootView(started, path);
      ASSERT_NE(view, nullptr) << path;
      kivDestroyRootView(started, view);
    }
    EXPECT_EQ(kivEndApp(started), 1);
  }
}

TEST_F(LauncherTest, WithoutAStorageFolderTheFoldersLieBesideThePackage) {
  const Testing::Package package({{"main.lua", ""}});
  KivApplication* const started = StartApp(("app=\"" + package.Path() + "\" storage=\"\"").c_str(), nullptr);
  ASSERT_NE(started, nullptr);
  EXPECT_TRUE(package.Dir().Has("package.storage/.webcache"));
  kivEndApp(started);
}

TEST_F(LauncherTest, SendsTheLogToTheDebuggerLineByLine) {
  static std::vector<std::string> output;
  Testing::AttachDebugger([](std::string_view text) { output.emplace_back(text); });
  const Testing::Package package({{"main.lua", "error('broken')"}});
  KivApplication* const started = StartApp(("app=\"" + package.Path() + '"').c_str(), nullptr);
  // A script's error does not stop the start.
  ASSERT_NE(started, nullptr);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_THAT(output[0], AllOf(HasSubstr("broken"), EndsWith("\r\n")));
  kivEndApp(started);
}

// As docs/embedding.md has a host that starts packages otherwise do, to have the log and a storage folder.
TEST_F(LauncherTest, ALineWithoutAPackageGivesAViewManagerHostTheLog) {
  static std::vector<std::string> output;
  Testing::AttachDebugger([](std::string_view text) { output.emplace_back(text); });
  EXPECT_EQ(StartApp(("storage=\"" + data_.Path() + '"').c_str(), nullptr), nullptr);
  const Testing::Package package({{"main.lua", "function broken() error('broken') end"},
                                  {"main.xml", R"(<View><Event><OnClick value="brokn"/></Event></View>)"}});
  KivViewHandle* const handle = kivCreateView(package.Path().c_str(), "main.xml", nullptr, nullptr, nullptr, {}, {});
  ASSERT_NE(handle, nullptr);
  EXPECT_THAT(output, ElementsAre("brokn is not defined.\r\n"));
  kivDestroyView(handle);
  EXPECT_TRUE(data_.Has(".webcache"));
}

TEST_F(LauncherTest, ALineWithoutAPackageOnlySetsTheProcessUp) {
  EXPECT_EQ(StartApp(nullptr, Created), nullptr);
  EXPECT_EQ(StartApp("", Created), nullptr);
  created_app = nullptr;
  const std::string storage = "storage=\"" + data_.Path() + "\" ";
  EXPECT_EQ(StartApp((storage + R"(app="" scale="2" srcipc="from" destipc="to")").c_str(), Created), nullptr);
  EXPECT_EQ(created_app, nullptr);
  EXPECT_EQ(kivGetPixelScale(), 2.0f);
  EXPECT_STREQ(kivGetSrcAppName(), "from");
  EXPECT_STREQ(kivGetDestAppName(), "to");
  // The other keys keep their values.
  StartApp((storage + R"(app="" scale="0")").c_str(), nullptr);
  EXPECT_STREQ(kivGetSrcAppName(), "from");
  EXPECT_EQ(kivGetPixelScale(), 2.0f);

  // A host that has put the process in a locale with a decimal comma still gets the scale of the line.
  const Testing::CommaLocale locale;
  StartApp((storage + R"(app="" scale="1.5")").c_str(), nullptr);
  EXPECT_EQ(kivGetPixelScale(), 1.5f);
}

// A misspelt path, or a folder that holds no package, leaves no storage folder beside it.
TEST_F(LauncherTest, APathThatHoldsNoPackageGetsNoStorageFolder) {
  const Testing::TempDir place;
  place.Write("notes/readme.txt", "not a package");
  place.Write("notes.zip", "not a zip either");
  for (const std::string name : {"missing", "notes", "notes.zip"}) {
    EXPECT_EQ(StartApp(("app=\"" + place.Path(name) + "\" storage=\"\"").c_str(), nullptr), nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "app.xml".)")) << name;
    EXPECT_FALSE(place.Has(name + ".storage")) << name;
  }
}

TEST_F(LauncherTest, APackageThatCannotBeReadIsEndedUnlessTheHostHasIt) {
  const Testing::TempDir empty;
  const std::string line = "app=\"" + empty.Path() + '"';
  // Without a callback the application is freed at once, which the leak check sees. The log names what is missing.
  EXPECT_EQ(StartApp(line.c_str(), nullptr), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "app.xml".)"));
  created_app = nullptr;
  EXPECT_EQ(StartApp(line.c_str(), Created), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "app.xml".)"));
  ASSERT_NE(created_app, nullptr);
  EXPECT_EQ(kivGetRootViewCount(created_app), 0);
  EXPECT_EQ(kivEndApp(created_app), 1);
  EXPECT_EQ(kivEndApp(nullptr), 1);
}

TEST_F(LauncherTest, TheHostMayEndTheApplicationBeforeTheStartReturns) {
  // From the callback itself, and from a call that a script of the package makes.
  const Testing::Package package({{"main.lua", "if quit then quit() end note('went on')"}});
  const std::string line = "app=\"" + package.Path() + '"';
  EXPECT_EQ(StartApp(line.c_str(), [](KivApplication* app) { kivEndApp(app); }), nullptr);
  EXPECT_EQ(StartApp(line.c_str(),
                     [](KivApplication* app) {
                       Created(app);
                       Testing::Define(kivGetScriptEngine(app), "quit", [app] { kivEndApp(app); });
                     }),
            nullptr);
  EXPECT_THAT(TakeNotes(), ElementsAre("went on"));
}

TEST(StartupConfigTest, AKeyCountsOutsideTheQuotedValuesAnywhere) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"(storage="C:\appdata" app="x")", "x"}, {R"(-app="x")", "x"},        {R"(app = "x" app="y")", "x"},
      {R"(scale="1" app="x y" )", "x y"},       {R"(app="x)", std::nullopt}, {R"(app)", std::nullopt},
      {R"(storage="app")", std::nullopt},
  };
  for (const auto& [line, value] : cases) EXPECT_EQ(FindCommandLineValue(line, "app"), value) << line;
}

TEST(StartupConfigTest, ThePathsFollowFromWhatTheLinesSaidLast) {
  StartupConfig config;
  config.Parse(R"(app="/x/games/chess" storage="S")");
  StartupConfig::Paths paths = config.GetPaths();
  EXPECT_EQ(paths.storage, "S/chess.storage");
  EXPECT_EQ(paths.cache, "S/chess.storage/.webcache");
  EXPECT_EQ(paths.dll, "/x/games/chess.dll");

  // What was worked out for one start does not feed the next.
  config.Parse(R"(app="C:\games\go\")");
  paths = config.GetPaths();
  EXPECT_EQ(paths.app, "C:/games/go");
  EXPECT_EQ(paths.storage, "S/go.storage");
  EXPECT_EQ(paths.dll, "C:/games/go.dll");

  config.Parse(R"(storage="" dllpath="D")");
  EXPECT_EQ(config.GetPaths().storage, "C:/games/go.storage");
  EXPECT_EQ(config.GetPaths().dll, "D");
  config.Parse(R"(app="chess" storage="S")");
  EXPECT_EQ(config.GetPaths().storage, "S");
}

TEST(StartupConfigTest, AProxyNeedsATypeAHostAndAPort) {
  struct Case {
    const char* line;
    uint32_t type;
    const char* host;
    uint16_t port;
    const char* user;
    const char* domain;
  };
  const Case cases[] = {
      {"HTTP, proxy, 8080", KIV_HTTP_PROXY_HTTP, "proxy", 8080, "", ""},
      {"socks5,proxy,70000,me,secret,home", KIV_HTTP_PROXY_SOCKS5, "proxy", 4464, "me", "home"},
      {"Http,  proxy ,  80,, secret", KIV_HTTP_PROXY_HTTP, "proxy ", 80, "", ""},
  };
  for (const Case& expected : cases) {
    const auto proxy = StartupConfig::Proxy::Parse(expected.line);
    ASSERT_NE(proxy, nullptr) << expected.line;
    const KivHttpProxyInfo& info = proxy->Get();
    EXPECT_EQ(info.type, expected.type);
    EXPECT_STREQ(info.host, expected.host);
    EXPECT_EQ(info.port, expected.port);
    EXPECT_STREQ(info.user, expected.user);
    EXPECT_STREQ(info.domain, expected.domain);
  }
  for (const char* line : {"HTTP, proxy", "FTP, proxy, 21", "HTTP, proxy, port", ", proxy, 80", ""}) {
    EXPECT_EQ(StartupConfig::Proxy::Parse(line), nullptr) << line;
  }

  const std::string long_text(300, 'u');
  const auto proxy = StartupConfig::Proxy::Parse("HTTP," + long_text + ",1," + long_text + ",p");
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->Get().host, std::string(255, 'u'));
  EXPECT_EQ(proxy->Get().user, std::string(255, 'u'));
  EXPECT_STREQ(proxy->Get().password, "p");
}

TEST(StartupConfigTest, TheProxyIsReadOnceForTheProcess) {
  StartupConfig config;
  config.Parse(R"(proxy="HTTP,first,1")");
  const KivHttpProxyInfo* const proxy = config.GetProxy();
  ASSERT_NE(proxy, nullptr);
  config.Parse(R"(proxy="HTTP,second,2")");
  EXPECT_EQ(config.GetProxy(), proxy);
  EXPECT_STREQ(proxy->host, "first");
}

}  // namespace
}  // namespace Kiv
