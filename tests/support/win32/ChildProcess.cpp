/*
 * Starts a program with its output and error joined in one pipe and lets a test poll it. Read
 * moves whatever the pipe holds into output_, which keeps the raw bytes and only grows, so Output
 * and Lines give the whole text again on each call. Ended and ExitCode ask the process handle and
 * leave the pipe alone.
 */
#include "support/win32/ChildProcess.h"

#include <algorithm>
#include <thread>

namespace Kiv::Testing {
namespace {

struct WindowSearch {
  DWORD process;
  const wchar_t* class_name;
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner != search.process || std::wstring_view(name) != search.class_name || !IsWindowVisible(window)) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

ChildProcess::ChildProcess(std::wstring command_line) {
  SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .bInheritHandle = TRUE};
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end_, &write_end, &inherited, 0)) return;
  // Both ends were created inheritable; this keeps the child from getting a copy of the end that
  // the test reads.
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
  // The child has its own copy by now. With this one left open, the pipe would not break when the
  // child exits.
  CloseHandle(write_end);
}

ChildProcess::~ChildProcess() {
  if (process_) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
  }
  if (read_end_) CloseHandle(read_end_);
}

bool ChildProcess::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    // Reading first lets the condition see fresh output. With a limit of zero the loop is never
    // entered and the condition never asked.
    Read();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ChildProcess::Ended() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

std::optional<DWORD> ChildProcess::ExitCode() const {
  DWORD code = 0;
  if (!Ended() || !GetExitCodeProcess(process_, &code)) return std::nullopt;
  return code;
}

std::string ChildProcess::Output() {
  Read();
  // The C runtime writes "\n" as "\r\n"; any other carriage return is the program's own.
  std::string output;
  for (size_t i = 0; i < output_.size(); ++i) {
    // "a\r\r\n" becomes "a\r\n". A carriage return at the very end stays, as its "\n" may not have
    // arrived; a later call then drops it.
    if (output_[i] != '\r' || i + 1 == output_.size() || output_[i + 1] != '\n') output += output_[i];
  }
  return output;
}

std::vector<std::string> ChildProcess::Lines() {
  std::vector<std::string> lines(1);
  for (const char c : Output()) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  // "a\nb\n" leaves an empty third entry, which goes; "a\n\n" still gives "a" and "". No output
  // gives no lines.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

HWND ChildProcess::Window(const wchar_t* class_name) const {
  WindowSearch search{id_, class_name, nullptr};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void ChildProcess::Read() {
  DWORD available = 0;
  // ReadFile would block on an empty pipe, so it is called only once bytes are known to be
  // waiting.
  while (read_end_ && PeekNamedPipe(read_end_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(read_end_, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr)) return;
    output_.append(buffer, read);
  }
}

}  // namespace Kiv::Testing
