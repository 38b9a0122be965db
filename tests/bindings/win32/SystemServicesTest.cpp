#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/view/Container.h"
#include "platform/win32/Wide.h"
#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::RunUntil;
using Testing::TestApp;

// What a window of this process was told, in the order it was told.
struct Received {
  HWND window;
  UINT message;
  WPARAM wparam;
};
std::vector<Received> received;
// The keys that each popup menu of a test gets once it waits for the user, and what happens just before.
std::vector<WORD> menu_keys;
std::function<void()> while_menu_is_open;
// What the last popup menu showed: each item's command, or "-" for a separator, and "greyed" where it was.
std::vector<std::string> menu_shown;

void Type(WORD key) {
  keybd_event(static_cast<BYTE>(key), 0, 0, 0);
  keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_CLOSE:
      received.push_back({window, message, wparam});
      return 0;
    case WM_ENTERIDLE:
      if (wparam == MSGF_MENU && !menu_keys.empty()) {
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(reinterpret_cast<HWND>(lparam), MN_GETHMENU, 0, 0));
        menu_shown.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
          menu_shown.push_back(state & MF_SEPARATOR
                                   ? "-"
                                   : std::to_string(GetMenuItemID(menu, i)) + (state & MF_GRAYED ? " greyed" : ""));
        }
        if (const auto action = std::exchange(while_menu_is_open, nullptr)) action();
        for (WORD key : std::exchange(menu_keys, {})) Type(key);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// A shown top-level window of this process.
class TestWindow {
 public:
  explicit TestWindow(const wchar_t* class_name) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = RecordingProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    RegisterClassW(&window_class);
    handle_ = CreateWindowExW(0, class_name, L"Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr, window_class.hInstance, nullptr);
    Activate();
  }
  TestWindow(const TestWindow&) = delete;
  ~TestWindow() { DestroyWindow(handle_); }

  HWND Handle() const { return handle_; }

  void Activate() const {
    SetForegroundWindow(handle_);
    SetActiveWindow(handle_);
    SetFocus(handle_);
    Testing::RunFor(std::chrono::milliseconds(100));
    received.clear();
  }

 private:
  HWND handle_;
};

bool HasReceived(UINT message, WPARAM wparam, HWND window = nullptr) {
  for (const Received& each : received) {
    if (each.message == message && each.wparam == wparam && (!window || each.window == window)) return true;
  }
  return false;
}

void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

class Win32SystemServicesTest : public testing::Test {
 protected:
  TestApp app_;
};

TEST_F(Win32SystemServicesTest, TheClipboardsTextComesBackInUtf8) {
  SetClipboardText(L"Grüße, 世界 😀");
  EXPECT_EQ(app_.Eval("System.Window.Clipboard.GetText()"), "Grüße, 世界 😀");
  SetClipboardText(std::wstring(L"before\0after", 12));
  EXPECT_EQ(app_.Eval("System.Window.Clipboard.GetText()"), "before");

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(app_.Eval("System.Window.Clipboard.GetText()"), "");
}

// This program runs itself with a quoted argument, and the copy checks what it was given.
TEST_F(Win32SystemServicesTest, TheCommandLineIsSplitAsTheSystemSplitsIt) {
  constexpr wchar_t kCopyMarker[] = L"KIV_COMMAND_LINE_COPY";
  const std::string filter = "--gtest_filter=Win32SystemServicesTest.TheCommandLineIsSplitAsTheSystemSplitsIt";
  if (GetEnvironmentVariableW(kCopyMarker, nullptr, 0) > 0) {
    app_.Eval("args, count = System.Environment.GetCommandLineArgs()");
    EXPECT_EQ(app_.Eval("count, #args, args[2], args[3], args[1]:match('bindings_test%.exe$') ~= nil"),
              "3 3 " + filter + " two words true");
    return;
  }

  wchar_t program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  std::wstring command_line =
      L"\"" + std::wstring(program) + L"\" " + Platform::utf8_to_wide(filter) + L" \"two words\"";
  // The copy's report would count as this program's, so it goes nowhere.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = nowhere;
  PROCESS_INFORMATION copy{};
  SetEnvironmentVariableW(kCopyMarker, L"1");
  const bool started =
      CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &copy);
  SetEnvironmentVariableW(kCopyMarker, nullptr);
  CloseHandle(nowhere);
  ASSERT_TRUE(started);
  EXPECT_EQ(WaitForSingleObject(copy.hProcess, 60'000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(copy.hProcess, &status);
  EXPECT_EQ(status, 0u);
  CloseHandle(copy.hThread);
  CloseHandle(copy.hProcess);
}

TEST_F(Win32SystemServicesTest, TheScreenIsMeasured) {
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(app_.Eval("System.Screen.GetWorkArea()"), std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                                                          std::to_string(area.right) + " " +
                                                          std::to_string(area.bottom));
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_GT(width, 0);
  EXPECT_EQ(app_.Eval("System.Screen.GetScreenSize()"), std::to_string(width) + " " + std::to_string(height));
}

TEST_F(Win32SystemServicesTest, TheCursorTakesTheNamedShapeOrNone) {
  const std::pair<const char*, HCURSOR> cases[] = {
      {"HAND", LoadCursorW(nullptr, IDC_HAND)},
      {"ARROW", LoadCursorW(nullptr, IDC_ARROW)},
      {"hand", nullptr},
      {"", nullptr},
  };
  for (const auto& [name, cursor] : cases) {
    app_.Eval(std::string("System.Window.SetCursor('") + name + "')");
    EXPECT_EQ(GetCursor(), cursor) << name;
  }
}

TEST_F(Win32SystemServicesTest, SyntheticInputReachesTheActiveWindow) {
  const TestWindow window(L"KivInputTest");
  app_.Eval("local input = System.Input; input.KeybdEvent(0x41, 0, 0); input.KeybdEvent(0x41, 0, input.KEYUP)");
  EXPECT_TRUE(RunUntil([] { return HasReceived(WM_KEYDOWN, 'A'); }));

  // The middle of the window, in the units of the whole screen.
  RECT rect;
  GetWindowRect(window.Handle(), &rect);
  const int x = MulDiv((rect.left + rect.right) / 2, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  const int y = MulDiv((rect.top + rect.bottom) / 2, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  app_.Eval("local input = System.Input; input.MouseEvent(input.MOVE + input.ABSOLUTE, " + std::to_string(x) + ", " +
            std::to_string(y) +
            ", 0); input.MouseEvent(input.LEFTDOWN, 0, 0, 0); input.MouseEvent(input.LEFTUP, 0, 0, 0)");
  EXPECT_TRUE(RunUntil([] { return HasReceived(WM_LBUTTONDOWN, MK_LBUTTON); }));
}

TEST_F(Win32SystemServicesTest, ShowAllBringsTheRuntimesWindowsToTheFront) {
  // A window of the runtime's own, which a root view with a window controller shows.
  View& shown = app_.Describe(R"(<View id="main" size="120,80"><Controller type="Window"/></View>)");
  app_.Eval("view:ShowWindow()");
  const Container* const container = app_->GetContainer(&shown);
  ASSERT_NE(container, nullptr);
  const TestWindow other(L"KivOtherTest");
  ASSERT_EQ(GetForegroundWindow(), other.Handle());
  app_.Eval("System.Window.ShowAll()");
  EXPECT_EQ(GetForegroundWindow(), static_cast<HWND>(container->GetHandle()));
}

TEST_F(Win32SystemServicesTest, APopupMenuAnswersTheChosenCommand) {
  const TestWindow window(L"KivMenuTest");
  app_.Eval("items = {{cmd = 9001, text = 'Wählen'}, {}, {cmd = 9002, text = 'Nein', disable = true}}");
  menu_keys = {VK_DOWN, VK_RETURN};
  EXPECT_EQ(app_.Eval("System.Window.PopupMenu(items)"), "9001");
  menu_keys = {VK_ESCAPE};
  EXPECT_EQ(app_.Eval("System.Window.PopupMenu(items)"), "0");

  // Paste is greyed exactly when there is no text to paste; an item without a command is left out.
  app_.Eval(
      "items = {{cmd = System.Command.PASTE, text = 'Paste', disable = true}, {text = 'None'}, 'no item',"
      "{cmd = 5.9, text = 7}, {cmd = 6, text = ''}}");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  menu_keys = {VK_ESCAPE};
  EXPECT_EQ(app_.Eval("System.Window.PopupMenu(items)"), "0");
  EXPECT_THAT(menu_shown, ElementsAre("102 greyed", "5", "-"));
  SetClipboardText(L"text");
  menu_keys = {VK_ESCAPE};
  EXPECT_EQ(app_.Eval("System.Window.PopupMenu(items)"), "0");
  EXPECT_THAT(menu_shown, ElementsAre("102", "5", "-"));

  // A built-in command is carried out on the active window, and answers 0.
  received.clear();
  menu_keys = {VK_DOWN, VK_RETURN};
  EXPECT_EQ(app_.Eval("System.Window.PopupMenu({{cmd = System.Command.COPY, text = 'Copy'}})"), "0");
  EXPECT_TRUE(RunUntil([] { return HasReceived(WM_KEYDOWN, VK_CONTROL) && HasReceived(WM_KEYDOWN, 'C'); }));
  menu_keys = {VK_DOWN, VK_RETURN};
  EXPECT_EQ(app_.Eval("System.Window.PopupMenu({{cmd = '104', text = 'Quit'}})"), "0");
  EXPECT_TRUE(RunUntil([] { return HasReceived(WM_CLOSE, 0); }));
}

// A timer, say, may make another window active while the menu is open. The built-in commands are for the window that
// the menu belongs to, and reach no other: the owner is asked to close, and keys meant for it are not typed elsewhere.
TEST_F(Win32SystemServicesTest, ABuiltInCommandIsForTheMenusOwnerAlone) {
  const TestWindow other(L"KivMenuOtherTest");
  const TestWindow owner(L"KivMenuOwnerTest");
  for (const char* command : {"QUIT", "COPY"}) {
    SCOPED_TRACE(command);
    owner.Activate();
    while_menu_is_open = [&] { SetActiveWindow(other.Handle()); };
    menu_keys = {VK_DOWN, VK_RETURN};
    EXPECT_EQ(app_.Eval("System.Window.PopupMenu({{cmd = System.Command." + std::string(command) + ", text = 'Do'}})"),
              "0");
    ASSERT_EQ(GetActiveWindow(), other.Handle());
    Testing::RunFor(std::chrono::milliseconds(200));
    EXPECT_EQ(HasReceived(WM_CLOSE, 0, owner.Handle()), command == std::string("QUIT"));
    EXPECT_FALSE(HasReceived(WM_CLOSE, 0, other.Handle()));
    EXPECT_FALSE(HasReceived(WM_KEYDOWN, 'C', other.Handle()));
  }
}

}  // namespace
}  // namespace Kiv
