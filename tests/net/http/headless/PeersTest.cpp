/*
 * Starts real nginx, tinyproxy and microsocks processes on loopback ports and checks what the HTTP
 * client gets through them. SetUp sends the client's log to a shared list, starts the client, and
 * writes the web root and configuration before nginx starts. Run opens a session, waits on an
 * Outcome that the completion callback fills, and hands the session back for queries, after which
 * the test closes it. A proxy is started inside its test and stops with its scope, before the
 * fixture goes.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kiv/http.h"
#include "support/TcpServer.h"
#include "support/TempDir.h"
#include "support/Test.h"
#include "support/headless/Program.h"

// The client against real servers and proxies, which the tests start on loopback and stop again.
namespace Kiv::Testing {
namespace {

// Carries a session's result from the completion callback to the waiting test. The mutex guards
// result and done, and done lets a wait that begins after the callback return at once.
struct Outcome {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  KivHttpResult result = 0;
};

// The log callback is a plain function pointer and can capture nothing, so the lines are kept here
// rather than in the fixture. They outlive a test, which is why SetUp empties them.
std::mutex log_mutex;
std::vector<std::string> log_lines;

class PeersTest : public testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    kivHTTPSetLogCallback([](int32_t, const char*, const char* message) {
      std::lock_guard lock(log_mutex);
      log_lines.emplace_back(message);
    });
    ASSERT_EQ(kivHTTPStartup(), 0u);
    files_.Write("www/text.txt", text_);
    files_.Write("www/big.bin", big_);
    files_.MakeFolder("temp");
    // The foreground, single-process settings keep the serving process the one that Program
    // started. The temporary paths keep nginx's scratch files inside the test's own folder. The
    // short minimum length and the txt type make text.txt eligible for gzip.
    const std::string config = files_.Write(
        "nginx.conf", "daemon off;\nmaster_process off;\npid " + files_.Path("nginx.pid") +
                          ";\nevents {}\nhttp {\n  access_log off;\n  client_body_temp_path " + files_.Path("temp") +
                          ";\n  proxy_temp_path " + files_.Path("temp") + ";\n  fastcgi_temp_path " +
                          files_.Path("temp") + ";\n  uwsgi_temp_path " + files_.Path("temp") + ";\n  scgi_temp_path " +
                          files_.Path("temp") + ";\n  gzip on;\n  gzip_min_length 1;\n  gzip_types text/plain;\n  " +
                          "types { text/plain txt; }\n  keepalive_timeout 30;\n  server {\n    listen 127.0.0.1:" +
                          std::to_string(web_port_) + ";\n    root " + files_.Path("www") + ";\n  }\n}\n");
    nginx_ = std::make_unique<Program>(std::vector<std::string>{"nginx", "-e", files_.Path("nginx.log"), "-c", config},
                                       web_port_);
    ASSERT_TRUE(nginx_->Running()) << ReadWholeFile(files_.Path("nginx.log")).value_or("");
  }
  void TearDown() override {
    kivHTTPShutdown();
    kivHTTPSetLogCallback(nullptr);
  }

  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(web_port_) + std::string(path);
  }

  /// Runs a session to its end and returns it; the caller closes it.
  KivHttpSession* Run(const std::string& url, const KivHttpProxyInfo* proxy, KivHttpResult* result,
                      const std::function<void(KivHttpSession*)>& options = {}) {
    // The fixture owns the outcome, not this call, so the pointer given to the callback stays
    // valid after Run returns. Each one has its own allocation and does not move when the vector
    // grows.
    auto* outcome = new Outcome;
    outcomes_.emplace_back(outcome);
    KivHttpSession* session =
        kivHTTPOpen(KIV_HTTP_METHOD_GET, url.c_str(), proxy, outcome, [](KivHttpSession*, void* user, KivHttpResult r) {
          auto* o = static_cast<Outcome*>(user);
          std::lock_guard lock(o->mutex);
          o->result = r;
          o->done = true;
          o->changed.notify_all();
        });
    if (!proxy) kivHTTPSetOption(session, KIV_HTTP_OPTION_PROXY, nullptr);
    if (options) options(session);
    EXPECT_EQ(kivHTTPSendRequest(session), 0u);
    std::unique_lock lock(outcome->mutex);
    // The predicate covers a callback that came before the wait. The lock is held again
    // afterwards, so result can be read directly.
    EXPECT_TRUE(outcome->changed.wait_for(lock, std::chrono::seconds(60), [&] { return outcome->done; }));
    *result = outcome->result;
    return session;
  }

  // Copies by length, since the binary body contains zero bytes. A pointer that stays null with
  // length 0 gives an empty string. The copy stays usable after the session is closed.
  static std::string Body(KivHttpSession* session) {
    const char* data = nullptr;
    int32_t length = 0;
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_BODY, &data, &length);
    return std::string(data ? data : "", static_cast<size_t>(length));
  }

  const std::string text_ = std::string(20000, 'k') + "the end";
  // The bytes repeat every 251 places, so a piece taken from the wrong offset shows unless it is
  // off by a multiple of 251. Byte 1000, where the range test begins, is 1000 * 31 % 251 = 127.
  const std::string big_ = [] {
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    return bytes;
  }();
  // Declared before nginx_ and so destroyed after it, as nginx reads and writes in this folder.
  TempDir files_;
  uint16_t web_port_ = UnusedPort();
  std::unique_ptr<Program> nginx_;
  std::vector<std::unique_ptr<Outcome>> outcomes_;
};

TEST_F(PeersTest, DecodesGzipAndKeepsTheConnection) {
  KivHttpResult result;
  KivHttpSession* first = Run(Url("/text.txt"), nullptr, &result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(Body(first), text_);
  uint32_t encoding = 0;
  kivHTTPQueryInfo(first, KIV_HTTP_INFO_CONTENT_ENCODING, &encoding);
  EXPECT_EQ(encoding, static_cast<uint32_t>(KIV_HTTP_ENCODING_GZIP));
  // Closed before the next request opens, so that its connection can be free for reuse. The
  // client's log is the evidence that it was reused.
  kivHTTPClose(first);
  KivHttpSession* second = Run(Url("/text.txt"), nullptr, &result);
  EXPECT_EQ(result, 0u);
  kivHTTPClose(second);
  std::lock_guard lock(log_mutex);
  EXPECT_THAT(log_lines, Contains(HasSubstr("use pooled connection")));
}

TEST_F(PeersTest, AsksForRangesResumesAndRevalidates) {
  KivHttpResult result;
  KivHttpSession* range = Run(Url("/big.bin"), nullptr, &result, [](KivHttpSession* s) {
    // Both ends count, so 1000 to 1999 is 1000 bytes, as in the substr below.
    kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{1000}, int64_t{1999});
  });
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(Body(range), big_.substr(1000, 1000));
  kivHTTPClose(range);

  // The target already holds the first 123457 of 300000 bytes, which leaves 176543 to fetch.
  // Comparing the whole file shows both a gap and an overlap at the seam.
  const std::string target = files_.Write("part.bin", big_.substr(0, 123457));
  KivHttpSession* resumed = Run(Url("/big.bin"), nullptr, &result, [&](KivHttpSession* s) {
    kivHTTPSetOption(s, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1);
  });
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(files_.Read("part.bin"), big_);
  kivHTTPClose(resumed);

  // A complete file asks for a range past its end; the server refuses it, and the file is fetched whole.
  KivHttpSession* complete = Run(Url("/big.bin"), nullptr, &result, [&](KivHttpSession* s) {
    kivHTTPSetOption(s, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1);
  });
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(files_.Read("part.bin"), big_);
  kivHTTPClose(complete);

  // Only the date is wanted from this request. Sending the same date back must give the
  // not-modified code, which the client reports instead of success.
  KivHttpSession* plain = Run(Url("/big.bin"), nullptr, &result);
  int64_t modified = 0;
  kivHTTPQueryInfo(plain, KIV_HTTP_INFO_LAST_MODIFIED, &modified);
  kivHTTPClose(plain);
  ASSERT_NE(modified, 0);
  KivHttpSession* again = Run(Url("/big.bin"), nullptr, &result, [&](KivHttpSession* s) {
    kivHTTPSetOption(s, KIV_HTTP_OPTION_IF_MODIFIED_SINCE, modified);
  });
  EXPECT_EQ(result, KIV_HTTP_ERROR_CODE_NOT_MODIFIED);
  kivHTTPClose(again);
}

TEST_F(PeersTest, TunnelsThroughTinyproxyWithBasicCredentials) {
  const uint16_t port = UnusedPort();
  const std::string config = files_.Write(
      "tinyproxy.conf", "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\n" +
                            "BasicAuth kiv secret\nUser root\nGroup root\nLogFile \"" + files_.Path("tinyproxy.log") +
                            "\"\nPidFile \"" + files_.Path("tinyproxy.pid") + "\"\n");
  Program tinyproxy({"tinyproxy", "-d", "-c", config}, port);
  ASSERT_TRUE(tinyproxy.Running()) << ReadWholeFile(files_.Path("tinyproxy.log")).value_or("");
  for (const auto& [password, expected] :
       {std::pair{"secret", KivHttpResult{0}}, {"wrong", KivHttpResult{KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY}}}) {
    const KivHttpProxyInfo proxy{KIV_HTTP_PROXY_HTTP, "127.0.0.1", port, "kiv", password, nullptr};
    KivHttpResult result;
    KivHttpSession* session = Run(Url("/text.txt"), &proxy, &result);
    EXPECT_EQ(result, expected) << password;
    if (result == 0) {
      EXPECT_EQ(Body(session), text_);
    }
    kivHTTPClose(session);
  }
}

TEST_F(PeersTest, TunnelsThroughMicrosocks) {
  for (const bool with_password : {false, true}) {
    const uint16_t port = UnusedPort();
    std::vector<std::string> arguments = {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
    if (with_password) arguments.insert(arguments.end(), {"-u", "kiv", "-P", "secret"});
    Program microsocks(arguments, port);
    ASSERT_TRUE(microsocks.Running());
    const KivHttpProxyInfo proxy{KIV_HTTP_PROXY_SOCKS5,
                                 "127.0.0.1",
                                 port,
                                 with_password ? "kiv" : nullptr,
                                 with_password ? "secret" : nullptr,
                                 nullptr};
    KivHttpResult result;
    KivHttpSession* session = Run(Url("/big.bin"), &proxy, &result);
    EXPECT_EQ(result, 0u) << with_password;
    EXPECT_EQ(Body(session), big_);
    kivHTTPClose(session);
    // A wrong password can only be refused by a server that checks one.
    if (!with_password) continue;
    const KivHttpProxyInfo wrong{KIV_HTTP_PROXY_SOCKS5, "127.0.0.1", port, "kiv", "wrong", nullptr};
    KivHttpSession* refused = Run(Url("/big.bin"), &wrong, &result);
    EXPECT_EQ(result, KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY);
    kivHTTPClose(refused);
  }
}

}  // namespace
}  // namespace Kiv::Testing
