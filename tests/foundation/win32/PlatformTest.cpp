/*
 * Checks the Windows side of the platform layer: hidden windows on the UI thread, timers driven by
 * real messages, conversion between UTF-8 and UTF-16, and debug output.
 */
#include <windows.h>

#include "foundation/TimerService.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/win32/Wide.h"
#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Test.h"

namespace Kiv {
namespace {

TEST(Win32Platform, TheHiddenWindowsBelongToTheUiThread) {
  for (const wchar_t* name : {L"KivTimerWndClassName", L"ThreadSyncHelper_F6A2C234-4BF2-4F46-8FF9-0946B6289235"}) {
    bool found = false;
    // Passing the last window found continues the search behind it. Other threads or processes may
    // have windows of the same class, so the loop looks through them for one that belongs to this
    // thread.
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, name, nullptr));) {
      found |= GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST(Win32Platform, TheMessageLoopRunsTimers) {
  struct Counter final : TimerItemCallback {
    void OnTimer() override { ++count; }
    int count = 0;
  } counter;
  const uint64_t start = Platform::GetUptime();
  const TimerService::TimerId id = TimerService::GetInstance().AddTimer({}, 30, counter);

  EXPECT_TRUE(Testing::RunUntil([&] { return counter.count == 3; }));
  // Three periods of 30 ms cannot take less than 90; there is no upper limit, as a busy machine
  // may be late.
  EXPECT_GE(Platform::GetUptime() - start, 90u);
  // The counter is a local variable, so it has to be unregistered before it goes out of scope.
  TimerService::GetInstance().RemoveTimer(id);
}

TEST(Win32Platform, TextConvertsBothWaysUpToTheFirstNul) {
  using namespace std::string_view_literals;
  // The sv suffix keeps what follows the NUL in the input, so the test shows that the conversion
  // itself stops there.
  EXPECT_EQ(Platform::utf8_to_wide("aé世😀\0b"sv), L"aé世😀");
  EXPECT_EQ(Platform::wide_to_utf8(L"aé世😀\0b"sv), "aé世😀");
  EXPECT_EQ(Platform::utf8_to_wide("a\xFF"), L"a\uFFFD");
  EXPECT_EQ(Platform::utf8_to_wide(""), L"");
}

TEST(Win32Platform, DebugOutputReachesADebugger) {
  Platform::WriteDebugOutput("one line\r\n");
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("one line"));
}

}  // namespace
}  // namespace Kiv
