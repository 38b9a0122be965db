#include <atomic>
#include <future>
#include <thread>

#include "net/http/ClientFixture.h"
#include "net/kivHTTPClient/TestHooks.h"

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

// A name server that does not answer holds up neither the session, which ends by its connect time-out, nor the
// shutdown. The lookup that returns long after finds nothing of that client, not even when another one runs by then.
TEST(HttpClientLifecycleTest, ShutsDownWithoutWaitingForANameServer) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  const std::string url = "http://unanswered.test:" + std::to_string(server.Port()) + "/r";
  Http::TestHooks::ResolveTo("unanswered.test", {"127.0.0.1"});
  Http::TestHooks::HoldLookups("unanswered.test");
  // Were the shutdown to wait for the lookup, this lets it go on, so that the test fails rather than hangs.
  std::promise<void> shut_down;
  std::thread watchdog([done = shut_down.get_future()] {
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) Http::TestHooks::ReleaseLookups();
  });

  ASSERT_EQ(kivHTTPStartup(), 0u);
  {
    Session session(KIV_HTTP_METHOD_GET, url);
    kivHTTPSetOption(session, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 200);
    EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  }
  const auto start = std::chrono::steady_clock::now();
  kivHTTPShutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  shut_down.set_value();
  watchdog.join();

  // A new client runs when the lookup returns, which answers through the queue of a loop that never asked.
  {
    std::lock_guard lock(log_mutex);
    log_lines.clear();
  }
  kivHTTPSetLogCallback(CollectLog);
  ASSERT_EQ(kivHTTPStartup(), 0u);
  Http::TestHooks::ReleaseLookups();
  Http::TestHooks::ResolveTo("unanswered.test", {});
  Session fresh(KIV_HTTP_METHOD_GET, server.Url("/r"));
  EXPECT_EQ(fresh.Run(), 0u);
  EXPECT_EQ(fresh.Body(), "x");
  kivHTTPShutdown();
  kivHTTPSetLogCallback(nullptr);
  std::lock_guard lock(log_mutex);
  EXPECT_THAT(log_lines, Not(Contains(HasSubstr("unanswered.test"))));
}

// Sessions start at once when the task manager could not start, and the stop ends them as it ends those of a manager.
TEST(HttpClientLifecycleTest, StopsSessionsThatRunWithoutATaskManager) {
  HttpServer server;
  server.On("/silent", Silence());
  Http::TestHooks::FailNextTaskManagerStart();
  ASSERT_EQ(kivHTTPStartup(), 0u);
  Session session(KIV_HTTP_METHOD_GET, server.Url("/silent"));
  ASSERT_EQ(kivHTTPSendRequest(session), 0u);
  ASSERT_TRUE(server.WaitForRequests(1));
  const auto start = std::chrono::steady_clock::now();
  kivHTTPShutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(session.outcome.completions, 1);
  EXPECT_EQ(session.outcome.result, KIV_HTTP_ERROR_CODE_CANCEL);
}

}  // namespace
}  // namespace Kiv::Testing
