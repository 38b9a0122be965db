#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/TcpServer.h"
#include "support/TempDir.h"
#include "support/Test.h"
#include "support/headless/Program.h"

// The servers that the tests start for themselves, which must stop with the scope that holds them.
namespace Kiv::Testing {
namespace {

// A port on loopback that takes connections, for a program that does not listen itself.
class Listener {
 public:
  Listener() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(socket_, SOMAXCONN);
    socklen_t size = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() { close(socket_); }
  uint16_t Port() const { return port_; }

 private:
  int socket_;
  uint16_t port_ = 0;
};

// A server that misses its SIGTERM, as one that takes it just before it waits for its sockets may, is killed rather
// than waited for without end.
TEST(ProgramTest, EndsAProgramThatOutlivesItsSignal) {
  const Listener listener;
  const TempDir files;
  const std::string ready = files.Path("ready");
  std::chrono::steady_clock::time_point start;
  {
    const Program program({"sh", "-c", "trap '' TERM; : > " + ready + "; exec sleep 120"}, listener.Port());
    // The signal is sent only once the program ignores it.
    while (program.Running() && !std::filesystem::exists(ready))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(program.Running());
    start = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// One that ends before its port ever listens is not waited for either, and is seen to have ended.
TEST(ProgramTest, StopsWaitingForAProgramThatHasEnded) {
  const auto start = std::chrono::steady_clock::now();
  const Program program({"sh", "-c", "exit 3"}, UnusedPort());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_FALSE(program.Running());
}

}  // namespace
}  // namespace Kiv::Testing
