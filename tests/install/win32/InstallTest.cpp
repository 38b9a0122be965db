/*
 * Runs the installed example programs as separate processes and judges them by exit status, output
 * and windows, with packages written to temporary folders. RunHost covers the runs that end by
 * themselves; tests that need the window while it is open drive ChildProcess directly. One test
 * loads a Lua module into this process instead. All programs and the module need FindInstalledDlls
 * first, since it extends the PATH that child processes inherit and that LoadLibraryW searches.
 */
#include <windows.h>

#include <chrono>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "platform/win32/Wide.h"
#include "support/TempDir.h"
#include "support/Test.h"
#include "support/win32/ChildProcess.h"

// The example host, as built against an installed kiv, run as a host programmer would run it.
namespace Kiv::Testing {
namespace {

using Platform::utf8_to_wide;
using Platform::wide_to_utf8;

struct Outcome {
  DWORD status = 0;
  std::string output;  // stdout and stderr together
};

// Resolves the path against the current directory and turns slashes into backslashes. A separator
// at the end is kept, and Example relies on that to append a name.
std::wstring FullPath(const wchar_t* path) {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(path, MAX_PATH, full, nullptr);
  return full;
}

// The installed DLLs are found on the search path, as a host program's installer would arrange.
void FindInstalledDlls() {
  // A static is initialised once per process, so repeated calls do not lengthen PATH again.
  static const bool path_set = [] {
    // An environment variable on Windows holds at most 32767 characters, so this has room for any
    // PATH and its terminator.
    wchar_t old_path[32768] = {};
    GetEnvironmentVariableW(L"PATH", old_path, 32768);
    // The installed folder goes in front, so its DLLs are found before others of the same name on
    // PATH. The empty wide literal makes the macro's text wide too.
    return SetEnvironmentVariableW(L"PATH", (FullPath(L"" KIV_INSTALLED_DLLS) + L';' + old_path).c_str()) != 0;
  }();
  // A failed ASSERT leaves only this function; the caller goes on with its test, which is then
  // marked as failed.
  ASSERT_TRUE(path_set);
}

std::wstring Example(const wchar_t* name) { return FullPath(L"" KIV_INSTALLED_EXAMPLES L"/") + name; }

// Runs the host, and fails the test if it does not end within 60 s.
Outcome RunHost(const std::wstring& arguments) {
  FindInstalledDlls();
  // The program's path is quoted because it may contain spaces. The arguments go in as they are,
  // so callers pass paths through Quoted.
  ChildProcess host(L'"' + Example(L"host/kiv_host.exe") + L"\" " + arguments);
  Outcome outcome;
  if (!host.Started()) {
    ADD_FAILURE() << "The host does not start: error " << GetLastError();
    return outcome;
  }
  if (!host.WaitFor([&] { return host.Ended(); })) {
    // The status is still 0 in the outcome returned here, so it is this failure, not the caller's
    // check of the status, that reports the problem.
    ADD_FAILURE() << "The host did not end. It wrote:\n" << host.Output();
    return outcome;
  }
  // 99 stands in for a missing exit code; no test expects it, so it cannot pass for a real result.
  outcome.status = host.ExitCode().value_or(99);
  outcome.output = host.Output();
  return outcome;
}

std::wstring Quoted(const std::string& path) { return L'"' + utf8_to_wide(path) + L'"'; }

// A window that closes itself on the first tick of a timer, which then raises an error.
const Files kClosingWindow = {
    {"app.xml", R"(<Application id="hello"><Script value="main.lua"/><Event><OnStartup value="start"/></Event>
                   </Application>)"},
    {"main.xml", R"(<View id="main" size="120,80"><Texture color="FF3366AA"/><Controller type="Window"/></View>)"},
    {"main.lua", R"(function start()
                      local window = CreateRootView("main.xml")
                      window:ShowWindow()
                      Console.Log("hello: the window is open")
                      timer = Timer()
                      timer:SetInterval(50)
                      timer:AttachEvent("OnTimer", function() timer:Stop(); window:CloseWindow(); broken() end)
                      timer:Start()
                    end)"},
};

// Runs the same package from a folder and from a zip. The timer's callback raises its error after
// closing the window, so the message has to reach the output although the host is about to end,
// and the status must still be 0.
TEST(InstallTest, TheHostRunsAPackageUntilItsLastWindowClosesAndShowsItsLog) {
  for (const bool zipped : {false, true}) {
    const TempDir dir;
    const std::string path = zipped ? dir.WriteZip("hello.zip", kClosingWindow) : dir.MakeFolder("hello");
    if (!zipped) {
      for (const auto& [name, content] : kClosingWindow) dir.Write("hello/" + name, content);
    }
    const Outcome outcome = RunHost(Quoted(path));
    EXPECT_EQ(outcome.status, 0u) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("hello: the window is open\n"));
    EXPECT_THAT(outcome.output, HasSubstr("attempt to call a nil value (global 'broken')"));
    // One line for each line of the log.
    EXPECT_THAT(outcome.output, Not(HasSubstr("\n\n")));
    // Storage is made beside the package.
    EXPECT_TRUE(dir.Has(zipped ? "hello.zip.storage/.webcache" : "hello.storage/.webcache"));
  }
}

TEST(InstallTest, TheHostEndsWhenAScriptCallsExit) {
  Files files = kClosingWindow;
  // Nothing closes the window here, so the host can end only through Exit.
  files["main.lua"] = R"(function start()
                           CreateRootView("main.xml"):ShowWindow()
                           timer = Timer()
                           timer:SetInterval(50)
                           timer:AttachEvent("OnTimer", function() Exit() end)
                           timer:Start()
                         end)";
  const TempDir dir(files);
  const Outcome outcome = RunHost(Quoted(dir.Path()));
  EXPECT_EQ(outcome.status, 0u) << outcome.output;

  // Also while the package starts, before it has opened a window: it ended, and did not fail to start.
  const TempDir early({{"app.xml", R"(<Application id="early"><Script value="main.lua"/></Application>)"},
                       {"main.lua", "Console.Log('done at once, café') Exit()"}});
  const Outcome ended = RunHost(Quoted(early.Path()));
  EXPECT_EQ(ended.status, 0u) << ended.output;
  // Compares the whole output, so any further message would fail the test. The accent shows that
  // text arrives as UTF-8.
  EXPECT_EQ(ended.output, "done at once, café\n");
}

TEST(InstallTest, TheHostRefusesWhatItCannotRun) {
  const TempDir dir;
  dir.MakeFolder("empty");
  dir.Write("broken.zip", "not a zip archive");
  dir.Write("nothing/app.xml", R"(<Application id="nothing"><Script value="main.lua"/></Application>)");
  dir.Write("nothing/main.lua", "error('no window for you')");
  // Status 1 means that the package could not be run, 2 that the command line was wrong: no
  // argument, or two. The package called nothing does start, but its script fails, so both the
  // script's error and the lack of a window have to be reported.
  const struct {
    std::wstring arguments;
    DWORD status;
    std::vector<std::string> said;
  } cases[] = {
      {Quoted(dir.Path("missing")), 1, {"missing: there is no such folder or file"}},
      {Quoted(dir.Path("empty")), 1, {"not a kiv package, or its app.xml cannot be read"}},
      {Quoted(dir.Path("broken.zip")), 1, {"not a kiv package, or its app.xml cannot be read"}},
      {Quoted(dir.Path("nothing")), 1, {"no window for you", "nothing: the package opened no window"}},
      {L"", 2, {"Usage: kiv_host <package folder or zip>"}},
      {Quoted(dir.Path("empty")) + L' ' + Quoted(dir.Path("empty")), 2, {"Usage:"}},
  };
  for (const auto& [arguments, status, said] : cases) {
    const Outcome outcome = RunHost(arguments);
    EXPECT_EQ(outcome.status, status) << wide_to_utf8(arguments) << ":\n" << outcome.output;
    for (const std::string& text : said) EXPECT_THAT(outcome.output, HasSubstr(text)) << wide_to_utf8(arguments);
  }
}

// Built against the installed copy as README.md says, from its text, and run on its package.
TEST(InstallTest, TheHostOfTheReadmeBuildsByItsRecipeAndPrintsEachLineOnce) {
  FindInstalledDlls();
  ChildProcess host(L'"' + Example(L"readme/myhost.exe") + L"\" \"" + FullPath(L"" KIV_README L"/hello") + L'"');
  ASSERT_TRUE(host.Started());
  HWND window = nullptr;
  // Also stops waiting when the host ends, so that an early failure is reported at once with its
  // output and not after the time limit.
  ASSERT_TRUE(host.WaitFor([&] { return (window = host.Window(L"KivWin")) || host.Ended(); }));
  ASSERT_NE(window, nullptr) << "The host ended without a window:\n" << host.Output();
  // Posted rather than sent, so the test does not wait inside the other process for the window to
  // close.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitFor([&] { return host.Ended(); })) << "The host goes on after its window has closed.";
  EXPECT_EQ(host.ExitCode(), 0u);
  // Equality, not a search for the text: a line printed twice would fail.
  EXPECT_EQ(host.Output(), "Hello from main\n");
}

TEST(InstallTest, TheInstalledCopyHasTheLicencesOfWhatItShips) {
  const std::wstring licences = FullPath(L"" KIV_INSTALLED_DLLS L"/../share/licenses/");
  for (const wchar_t* name :
       {L"expat/LICENSE", L"giflib/LICENSE", L"http-parser/LICENSE", L"json-c/LICENSE", L"libjpeg-turbo/LICENSE",
        L"libpng/LICENSE", L"libuv/LICENSE", L"libzip/LICENSE", L"lua/LICENSE", L"skia/LICENSE", L"sqlite/LICENSE",
        L"zlib/LICENSE", L"gcc-runtime/copyright", L"mingw-w64/copyright"}) {
    EXPECT_NE(GetFileAttributesW((licences + name).c_str()), INVALID_FILE_ATTRIBUTES) << wide_to_utf8(name);
  }
  // The libraries that only the tests use are not part of it.
  for (const wchar_t* name : {L"googletest", L"benchmark"}) {
    // Here the attributes must be invalid, which means that the folder is absent.
    EXPECT_EQ(GetFileAttributesW((licences + name).c_str()), INVALID_FILE_ATTRIBUTES) << wide_to_utf8(name);
  }
}

TEST(InstallTest, ALuaModuleBuiltAgainstTheInstalledCopyRunsInKivsLua) {
  FindInstalledDlls();
  const HMODULE module = LoadLibraryW(Example(L"module/twice.dll").c_str());
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  // The detour through void* avoids the compiler's warning about a cast between unrelated function
  // types.
  const auto open = reinterpret_cast<lua_CFunction>(reinterpret_cast<void*>(GetProcAddress(module, "luaopen_twice")));
  ASSERT_NE(open, nullptr);
  lua_State* const L = luaL_newstate();
  // Called directly as a C function, so what it pushes lands on this stack. The function followed
  // by its argument is the layout that lua_pcall expects, and the call replaces both with one
  // result.
  open(L);
  lua_pushnumber(L, 21);
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  // An error in the module unwinds through both DLLs to the caller's pcall.
  open(L);
  lua_pushstring(L, "many");
  // The string does not convert to a number, so luaL_checknumber raises an error. The pcall
  // catches it and leaves the message on top of the stack.
  EXPECT_EQ(lua_pcall(L, 1, 1, 0), LUA_ERRRUN);
  EXPECT_THAT(lua_tostring(L, -1), HasSubstr("number expected"));
  // The state must be closed before the DLL is unloaded, as it still refers to a function inside
  // it.
  lua_close(L);
  FreeLibrary(module);
}

std::wstring TitleOf(HWND window) {
  // Filled with zeros, so a window without a title gives an empty string. Titles are cut to 63
  // characters.
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  return title;
}

TEST(InstallTest, TheEmbeddedViewTakesClicksAndCallsTheHostObject) {
  FindInstalledDlls();
  ChildProcess example(L'"' + Example(L"embed/kiv_embed.exe") + L'"');
  ASSERT_TRUE(example.Started());
  // The window belongs to another process, which handles posted messages in its own time, so each
  // effect is waited for, up to 20 s.
  const auto Eventually = [&](const std::function<bool()>& condition) {
    return example.WaitFor(condition, std::chrono::seconds(20));
  };
  HWND window = nullptr;
  EXPECT_TRUE(Eventually([&] { return (window = FindWindowW(L"KivEmbedExample", nullptr)) != nullptr; }));
  // Not an ASSERT: the test still goes on to wait for the program's end when no window appears.
  if (window) {
    // The script names the window after the host's title; a click on its button renames it through the host object.
    EXPECT_EQ(TitleOf(window), L"kiv embedded");
    // The position is in client coordinates, with x in the low word and y in the high one. Posting
    // leaves the real mouse pointer alone.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 130));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(40, 130));
    EXPECT_TRUE(Eventually([&] { return TitleOf(window) == L"Clicked 1 time"; })) << wide_to_utf8(TitleOf(window));
    // Outside the button, a click changes nothing.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    // Nothing is checked right after this click. Posted messages are handled in order, so had it
    // counted, the next one would bring the title to 3 and not 2.
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 130));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(40, 130));
    EXPECT_TRUE(Eventually([&] { return TitleOf(window) == L"Clicked 2 times"; })) << wide_to_utf8(TitleOf(window));
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (!Eventually([&] { return example.Ended(); })) ADD_FAILURE() << "The embedding example did not end.";
  EXPECT_EQ(example.ExitCode().value_or(99), 0u);
}

}  // namespace
}  // namespace Kiv::Testing
