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

// A server that misses its SIGTERM, as one that takes it just before it waits for its sockets may, is killed rather
// than waited for without end.
TEST(ProgramTest, EndsAProgramThatOutlivesItsSignal) {
  // A port that takes connections, for a program that does not listen itself.
  const TcpServer listener([](Peer&) {});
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
