#include <atomic>
#include <thread>

#include "net/http/ClientFixture.h"

namespace Kiv::Testing {
namespace {

std::atomic<int> lifecycle_completions = 0;

void CountCompletion(KivHttpSession*, void*, KivHttpResult) { ++lifecycle_completions; }

// Start-up and shutdown come from one thread, while other threads send, cancel and close. Whatever they post reaches a
// loop that is ready for it or is refused, and every session that was taken completes once.
TEST(HttpClientLifecycleTest, TakesPostsFromOtherThreadsWhileItStartsAndStops) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  const std::string url = server.Url("/r");
  lifecycle_completions = 0;
  std::atomic<bool> finished = false;
  std::atomic<int> sent = 0;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&, t] {
      for (unsigned i = 0; !finished; ++i) {
        KivHttpSession* session = kivHTTPOpen(KIV_HTTP_METHOD_GET, url.c_str(), nullptr, nullptr, CountCompletion);
        if (kivHTTPSendRequest(session) == KIV_HTTP_ERROR_CODE_OK) ++sent;
        if ((i + t) % 2) kivHTTPCancelRequest(session);
        kivHTTPClose(session);
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(kivHTTPStartup(), 0u);
    if (round % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kivHTTPShutdown();
  }
  finished = true;
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(lifecycle_completions.load(), sent.load());
}

}  // namespace
}  // namespace Kiv::Testing
