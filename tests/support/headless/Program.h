#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kiv::Testing {

/// A program, such as a real server, that runs until the end of the scope and is there once its port on loopback
/// takes connections. What it prints is dropped. Headless only.
class Program {
 public:
  Program(std::vector<std::string> arguments, uint16_t port);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  bool Running() const;

 private:
  pid_t pid_ = -1;
};

}  // namespace Kiv::Testing
