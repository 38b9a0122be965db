#include "support/headless/Program.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace Kiv::Testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartTime = std::chrono::seconds(5);
constexpr auto kStopTime = std::chrono::seconds(3);
constexpr auto kPoll = std::chrono::milliseconds(10);

bool Listening(uint16_t port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socket);
  return connected;
}

}  // namespace

Program::Program(std::vector<std::string> arguments, uint16_t port) : name_(arguments.at(0)), port_(port) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&quiet);
  // A program that has already ended will not start to listen.
  const auto give_up = Clock::now() + kStartTime;
  while (Running() && !Listening(port) && Clock::now() < give_up) std::this_thread::sleep_for(kPoll);
}

Program::~Program() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // A server may take the signal just before it starts to wait for its sockets, and then wait on with nothing to wake
  // it: a connection to its port does.
  const auto start = Clock::now();
  auto nudge = start + std::chrono::milliseconds(100);
  while (Running() && Clock::now() - start < kStopTime) {
    if (Clock::now() >= nudge) {
      Listening(port_);
      nudge += std::chrono::milliseconds(500);
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (!Running()) return;
  std::fprintf(stderr, "%s (pid %d) did not end within %lld s of SIGTERM, so it is killed.\n", name_.c_str(),
               static_cast<int>(pid_),
               static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kStopTime).count()));
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool Program::Running() const {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  // Reaped, or not ours: its number may soon be another process's, which must not get our signals.
  pid_ = -1;
  return false;
}

}  // namespace Kiv::Testing
