/*
 * Runs the HTTP client for tests and lets a test's thread wait for what the client reports from
 * threads of its own. The base fixture starts the client before a test and shuts it down after it,
 * with the log gathered into one shared list behind a lock. A session object opens a request when
 * it is made, sends it and blocks until the completion callback has signalled its outcome, and
 * closes the request when it goes. Helpers beside them make compressed and patterned bodies.
 */
#pragma once

#include <uv.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "kiv/http.h"
#include "support/HttpServer.h"
#include "support/TempDir.h"
#include "support/Test.h"

// What the tests of the client share: sessions that are waited for, and a client that runs for each test.
namespace Kiv::Testing {

inline constexpr const char* kDefaultHead =
    "Host: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n"
    "Connection: Keep-Alive\r\nCache-Control: no-cache\r\n";

inline std::mutex log_mutex;
inline std::vector<std::string> log_lines;

inline void CollectLog(int32_t, const char* tag, const char* message) {
  std::lock_guard lock(log_mutex);
  log_lines.push_back(std::string(tag) + ": " + message);
}

/// What a session reported, waited for from the test's thread.
struct Outcome {
  std::mutex mutex;
  std::condition_variable changed;
  int completions = 0;
  KivHttpResult result = 0;
  std::vector<std::string> events;
  std::string data;

  void Add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }

  // After 60 seconds without a completion the expectation fails without ending the test, and the
  // result returned is still the initial 0.
  KivHttpResult Wait() {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [this] { return completions > 0; }));
    return result;
  }
};

inline void OnComplete(KivHttpSession*, void* user, KivHttpResult result) {
  auto* outcome = static_cast<Outcome*>(user);
  std::lock_guard lock(outcome->mutex);
  outcome->result = result;
  ++outcome->completions;
  outcome->changed.notify_all();
}

/// One session, closed at the end of its scope.
class Session {
 public:
  Session(int32_t method, const std::string& url, const KivHttpProxyInfo* proxy = nullptr)
      : session_(kivHTTPOpen(method, url.c_str(), proxy, &outcome, OnComplete)) {}
  ~Session() { kivHTTPClose(session_); }

  KivHttpSession* get() const { return session_; }
  operator KivHttpSession*() const { return session_; }

  KivHttpResult Run() {
    EXPECT_EQ(kivHTTPSendRequest(session_), 0u);
    return outcome.Wait();
  }

  uint32_t Status() const {
    uint32_t status = 0;
    kivHTTPQueryInfo(session_, KIV_HTTP_INFO_STATUS_CODE, &status);
    return status;
  }

  std::string Body() const {
    const char* data = nullptr;
    int32_t length = 0;
    kivHTTPQueryInfo(session_, KIV_HTTP_INFO_BODY, &data, &length);
    return std::string(data ? data : "", static_cast<size_t>(length));
  }

  // Declared before session_, whose opening takes this object's address, and so destroyed after
  // the destructor has closed the session. Swapping the two members would break that order.
  Outcome outcome;

 private:
  KivHttpSession* session_;
};

// The window bits choose the wrapper that zlib writes: 31 gives gzip, 15 a zlib header and -15 a
// raw deflate stream. One deflate call with Z_FINISH is enough, as the output has the room that
// deflateBound asks for.
inline std::string Compress(std::string_view text, int window_bits) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  // Index 1 gives 'h' and index 2 gives 'o'. The term i / 251 shifts the pattern by a letter after
  // 251 bytes, so that blocks stored at a wrong place tend to differ.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

// Lets a test wait until the body of the session that it watches has begun to come in; one session at a time.
struct FirstData {
  std::mutex mutex;
  std::condition_variable came;
  bool data = false;

  void Watch(KivHttpSession* session);
  bool Wait() {
    std::unique_lock lock(mutex);
    return came.wait_for(lock, std::chrono::seconds(30), [this] { return data; });
  }
};

inline FirstData first_data;

inline void FirstData::Watch(KivHttpSession* session) {
  {
    std::lock_guard lock(mutex);
    data = false;
  }
  // The unary plus turns the lambda into a plain function pointer, which can capture nothing, so
  // the callback reports through the global first_data.
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession*, void*, uint64_t, const char*, int32_t) {
        std::lock_guard lock(first_data.mutex);
        first_data.data = true;
        first_data.came.notify_all();
      });
}

class HttpClientTest : public testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    kivHTTPSetLogCallback(CollectLog);
    ASSERT_EQ(kivHTTPStartup(), 0u);
  }
  void TearDown() override {
    kivHTTPShutdown();
    kivHTTPSetLogCallback(nullptr);
  }

  static std::vector<std::string> Log() {
    std::lock_guard lock(log_mutex);
    return log_lines;
  }
};

}  // namespace Kiv::Testing
