// The host and the package of README.md, which CMake takes from it: readme_host.exe, and the package in
// "readme/hello" beside this program.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Test.h"

namespace Kiv {
namespace {

using namespace std::chrono_literals;

struct WindowSearch {
  DWORD process;
  HWND found;
};

// Stops at the first visible window of kiv's class that belongs to the process.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (owner != search.process || std::wstring_view(name) != L"KivWin" || !IsWindowVisible(window)) return TRUE;
  search.found = window;
  return FALSE;
}

// The host as a user starts it, with its output in a pipe that the test reads as it goes.
class Host {
 public:
  explicit Host(std::wstring command_line) {
    SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .bInheritHandle = TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end_, &write_end, &inherited, 0)) return;
    SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES};
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
      process_ = process.hProcess;
      id_ = process.dwProcessId;
      CloseHandle(process.hThread);
    }
    CloseHandle(write_end);
  }

  ~Host() {
    if (process_) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
    if (read_end_) CloseHandle(read_end_);
  }

  bool Started() const { return process_ != nullptr; }

  // Until `done` holds or a minute has passed. Reads what the host has written meanwhile.
  bool WaitFor(const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
      Read();
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  bool Ended() const { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

  std::optional<DWORD> ExitCode() const {
    DWORD code = 0;
    if (!Ended() || !GetExitCodeProcess(process_, &code)) return std::nullopt;
    return code;
  }

  // The lines of its output so far, without their line ends.
  std::vector<std::string> Lines() {
    Read();
    std::vector<std::string> lines(1);
    for (const char c : output_) {
      if (c == '\n') {
        lines.emplace_back();
      } else if (c != '\r') {
        lines.back() += c;
      }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
  }

  // Its visible window of kiv's class, or null.
  HWND Window() const {
    WindowSearch search{id_, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  void Read() {
    DWORD available = 0;
    while (PeekNamedPipe(read_end_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD read = 0;
      if (!ReadFile(read_end_, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr)) return;
      output_.append(buffer, read);
    }
  }

  HANDLE read_end_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  std::string output_;
};

TEST(ReadmeTest, TheHostShowsThePackageAndEndsWhenItsWindowCloses) {
  Host host(L"readme_host.exe readme/hello");
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitFor([&] { return !host.Lines().empty() || host.Ended(); })) << "The host printed nothing.";
  EXPECT_THAT(host.Lines(), ElementsAre("Hello from main"));

  HWND window = nullptr;
  ASSERT_TRUE(host.WaitFor([&] { return (window = host.Window()) || host.Ended(); }));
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
  Host host(L"readme_host.exe readme/none");
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitFor([&] { return host.Ended(); }));
  EXPECT_EQ(host.ExitCode(), 1u);
  EXPECT_THAT(host.Lines(), ElementsAre("Cannot start app=\"readme/none\""));
}

}  // namespace
}  // namespace Kiv
