#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kiv::Testing {

/// A program, such as a real server, that runs until the end of the scope and is there once its port on loopback
/// takes connections, or after 5 s, or once it has ended, whichever comes first. At the end of the scope it gets
/// SIGTERM, and SIGKILL if it has not ended 3 s later. What it prints to standard output is dropped. Headless only.
class Program {
 public:
  Program(std::vector<std::string> arguments, uint16_t port);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  /// Whether it has not ended yet.
  bool Running() const;

 private:
  std::string name_;
  uint16_t port_;
  /// -1 once it has ended and is reaped.
  mutable pid_t pid_ = -1;
};

}  // namespace Kiv::Testing
