#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/http/ClientFixture.h"
#include "net/kivHTTPClient/Resolver.h"
#include "net/kivHTTPClient/TestHooks.h"

namespace Kiv::Testing {
namespace {

// A loopback listener that never accepts, with its queue filled, so that a further connect neither succeeds nor
// fails: its SYN goes unanswered.
class FullListener {
 public:
  FullListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 0);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < 4; ++i) {
      const int filler = socket(AF_INET, SOCK_STREAM, 0);
      fcntl(filler, F_SETFL, O_NONBLOCK);
      connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(filler);
    }
  }
  ~FullListener() {
    for (const int filler : fillers_) close(filler);
    close(listener_);
  }
  uint16_t Port() const { return port_; }

 private:
  int listener_;
  uint16_t port_;
  std::vector<int> fillers_;
};

// A connect that hangs is ended by the connect time-out, which gives the connect at least a second after name
// resolution. Where "localhost" also has an IPv6 address, that attempt is refused at once and must not end the wait.
TEST_F(HttpClientTest, EndsAHangingConnectWithItsTimeOut) {
  FullListener listener;
  Session session(KIV_HTTP_METHOD_GET, "http://localhost:" + std::to_string(listener.Port()) + "/");
  kivHTTPSetOption(session, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 300);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  const auto lines = Log();
  EXPECT_THAT(lines, Contains(HasSubstr(", timeout=1000 ms, host=localhost, ipv4=1, ipv6=")));
  EXPECT_THAT(lines, Contains(HasSubstr("_on_connect_timeout, ctx=")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("ipv4 connect fail"))));
}

// A name that has an address of each family, for as long as it lives.
class DualStackName {
 public:
  explicit DualStackName(std::string name) : name_(std::move(name)) {
    Http::TestHooks::ResolveTo(name_, {"127.0.0.1", "::1"});
  }
  ~DualStackName() { Http::TestHooks::ResolveTo(name_, {}); }
  std::string Url(uint16_t port, const char* path = "/") const {
    return "http://" + name_ + ":" + std::to_string(port) + path;
  }

 private:
  std::string name_;
};

// Nothing listens on the IPv6 loopback, so that family fails at once; the IPv4 connect hangs. The time-out still runs
// for the family that is left, so the session ends by it and not by the first failure.
TEST_F(HttpClientTest, GivesTheOtherFamilyTheWholeTimeOut) {
  const DualStackName name("dual.test");
  FullListener listener;
  Session session(KIV_HTTP_METHOD_GET, name.Url(listener.Port()));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 300);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  const auto lines = Log();
  EXPECT_THAT(lines, Contains(HasSubstr(", timeout=1000 ms, host=dual.test, ipv4=1, ipv6=1, use-time=")));
  EXPECT_THAT(lines, Contains(HasSubstr("_on_connect_result, ipv6 connect fail, host=dual.test, status=")));
  EXPECT_THAT(lines, Contains(HasSubstr("_on_connect_timeout, ctx=")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("_on_connect_result, failed, ctx="))));

  // The family that answers is used, whichever reports first.
  HttpServer server;
  server.On("/r", Respond(200, "over IPv4"));
  Session answered(KIV_HTTP_METHOD_GET, name.Url(server.Port(), "/r"));
  kivHTTPSetOption(answered, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 300);
  ASSERT_EQ(answered.Run(), 0u);
  EXPECT_EQ(answered.Body(), "over IPv4");
}

size_t ThreadCount() {
  size_t count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

// Sessions that ask for names whose server does not answer end by their connect time-out; meanwhile those that ask
// for one name share its lookup, and lookups of many names take no more than a few threads while they are wanted, and
// no more than a bound once nobody waits for them. None of it holds up the shutdown.
TEST_F(HttpClientTest, SharesAndBoundsLookupsOfNamesThatHang) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  // The worker pool and the server are up before the count.
  Session warm(KIV_HTTP_METHOD_GET, server.Url("/r"));
  ASSERT_EQ(warm.Run(), 0u);
  const size_t before = ThreadCount();
  const size_t many = Http::Resolver::kMaxThreads + 20;
  struct Round {
    size_t names;
    size_t most_wanted;
    size_t most_left;
  };
  for (const Round round : {Round{1, 1, 1}, Round{40, Http::Resolver::kMaxWanted, 40},
                            Round{many, Http::Resolver::kMaxWanted, Http::Resolver::kMaxThreads}}) {
    SCOPED_TRACE(round.names);
    // The threads of the round before, let go, end first.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         ThreadCount() > before && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (size_t n = 0; n < round.names; ++n) {
      // What they answer once let go.
      Http::TestHooks::ResolveTo("hang" + std::to_string(n) + ".test", {"127.0.0.1"});
      Http::TestHooks::HoldLookups("hang" + std::to_string(n) + ".test");
    }
    std::vector<std::unique_ptr<Session>> sessions;
    size_t most = 0;
    // Until the first session's time-out, every lookup is wanted.
    const auto wanted_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    for (size_t i = 0; i < std::max<size_t>(200, round.names); ++i) {
      const std::string url =
          "http://hang" + std::to_string(i % round.names) + ".test:" + std::to_string(server.Port()) + "/r";
      sessions.push_back(std::make_unique<Session>(KIV_HTTP_METHOD_GET, url));
      kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_PRIORITY, KIV_HTTP_PRIORITY_HIGH);
      kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_CONNECT_TIMEOUT, 300);
      ASSERT_EQ(kivHTTPSendRequest(*sessions.back()), 0u);
      if (std::chrono::steady_clock::now() < wanted_until) most = std::max(most, ThreadCount());
    }
    EXPECT_LE(most, before + round.most_wanted);
    for (auto& session : sessions) EXPECT_EQ(session->outcome.Wait(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
    EXPECT_LE(ThreadCount(), before + round.most_left);
    sessions.clear();
    Http::TestHooks::ReleaseLookups();
  }
  // Held again, a lookup does not keep the client from stopping.
  Http::TestHooks::HoldLookups("hang0.test");
  Session held(KIV_HTTP_METHOD_GET, "http://hang0.test:" + std::to_string(server.Port()) + "/r");
  ASSERT_EQ(kivHTTPSendRequest(held), 0u);
  const auto start = std::chrono::steady_clock::now();
  kivHTTPShutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(held.outcome.Wait(), KIV_HTTP_ERROR_CODE_CANCEL);
  Http::TestHooks::ReleaseLookups();
  for (size_t n = 0; n < many; ++n) Http::TestHooks::ResolveTo("hang" + std::to_string(n) + ".test", {});
  ASSERT_EQ(kivHTTPStartup(), 0u);
}

// Lookups that nobody waits for any more, because their sessions have ended, do not hold back the lookup of a name
// that answers at once.
TEST_F(HttpClientTest, LooksUpANameBesideLookupsThatNobodyWaitsFor) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  std::vector<std::unique_ptr<Session>> hung;
  for (int n = 0; n < Http::Resolver::kMaxWanted; ++n) {
    const std::string name = "dead" + std::to_string(n) + ".test";
    Http::TestHooks::ResolveTo(name, {"127.0.0.1"});
    Http::TestHooks::HoldLookups(name);
    hung.push_back(
        std::make_unique<Session>(KIV_HTTP_METHOD_GET, "http://" + name + ":" + std::to_string(server.Port()) + "/r"));
    kivHTTPSetOption(*hung.back(), KIV_HTTP_OPTION_CONNECT_TIMEOUT, 300);
    ASSERT_EQ(kivHTTPSendRequest(*hung.back()), 0u);
  }
  for (auto& session : hung) EXPECT_EQ(session->outcome.Wait(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  Http::TestHooks::ResolveTo("alive.test", {"127.0.0.1"});
  Session alive(KIV_HTTP_METHOD_GET, "http://alive.test:" + std::to_string(server.Port()) + "/r");
  kivHTTPSetOption(alive, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 3000);
  EXPECT_EQ(alive.Run(), 0u);
  Http::TestHooks::ReleaseLookups();
  for (int n = 0; n < Http::Resolver::kMaxWanted; ++n)
    Http::TestHooks::ResolveTo("dead" + std::to_string(n) + ".test", {});
  Http::TestHooks::ResolveTo("alive.test", {});
}

}  // namespace
}  // namespace Kiv::Testing
