#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kiv::Testing {

/// A program that a test starts as a user would, with its standard output and error in one pipe that the test reads
/// as it goes, so that a full pipe never holds the program up. A program still running at the end is terminated.
class ChildProcess {
 public:
  explicit ChildProcess(std::wstring command_line);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool Started() const { return process_ != nullptr; }

  /// Until `done` holds or `limit` has passed; reads what the program has written meanwhile.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(1));

  bool Ended() const;
  std::optional<DWORD> ExitCode() const;

  /// What it has written so far, without the carriage return that the C runtime puts before each line end.
  std::string Output();
  /// The same as lines, without their ends.
  std::vector<std::string> Lines();

  /// Its first visible window of that class, or null.
  HWND Window(const wchar_t* class_name) const;

 private:
  void Read();

  HANDLE read_end_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  std::string output_;
};

}  // namespace Kiv::Testing
