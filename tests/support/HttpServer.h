#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TcpServer.h"

namespace Kiv::Testing {

/// A request exactly as it came over the wire.
struct ReceivedRequest {
  /// The request line and the headers, with the blank line.
  std::string head;
  std::string body;

  std::string Method() const;
  /// The path with its query.
  std::string Target() const;
  std::optional<std::string> Header(std::string_view name) const;
};

/// Reads one request with the body that its Content-Length announces; nothing when the client sends no further one.
std::optional<ReceivedRequest> ReadRequest(Peer& peer);

/// The bytes to answer with, well-formed or not, and what becomes of the connection afterwards.
struct Reply {
  enum class Then { kKeepAlive, kClose, kReset, kStaySilent };

  std::string bytes;
  Then then = Then::kKeepAlive;
  /// One byte at a time.
  bool drip = false;
};

/// A well-formed keep-alive response. Each of `headers` ends with "\r\n".
Reply Respond(int status, std::string_view body = "", std::string_view headers = "");

/// Never answers.
inline Reply Silence() { return {.then = Reply::Then::kStaySilent}; }

/// An HTTP server on loopback that answers as a test tells it to and remembers what it was asked.
///
///   HttpServer server;
///   server.On("/a.txt", Respond(200, "hello", "Cache-Control: max-age=60\r\n"));
///   Fetch(server.Url("/a.txt"));
///   EXPECT_EQ(server.Requests().at(0).Header("Accept"), "*/*");
class HttpServer {
 public:
  /// Runs on the connection's thread, and may block to hold the answer back.
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  HttpServer();

  /// Sets or replaces the answer for a path, whatever the query. Any other path gets a 404.
  void On(const std::string& path, Handler handler);
  void On(const std::string& path, Reply reply);

  /// Gives the replies in turn, and then the last one again and again.
  void OnEach(const std::string& path, std::vector<Reply> replies);

  std::string Url(std::string_view path = "/") const { return server_.Url(path); }
  uint16_t Port() const { return server_.Port(); }
  int ConnectionCount() const { return server_.ConnectionCount(); }

  /// The requests so far, oldest first. Each is listed before it is answered.
  std::vector<ReceivedRequest> Requests() const;

  /// Blocks until `count` requests have come in all. False when that takes absurdly long.
  bool WaitForRequests(size_t count) const;

 private:
  void Serve(Peer& peer);
  Reply Answer(const ReceivedRequest& request);

  mutable std::mutex mutex_;
  mutable std::condition_variable request_came_;
  std::map<std::string, Handler> handlers_;
  std::vector<ReceivedRequest> requests_;
  /// Last, so that its threads have ended before the rest goes.
  TcpServer server_;
};

/// Holds answers back until it is opened. Its end opens it too, so that no connection waits for ever.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { Open(); }

  void Open();
  /// Answers with `reply` once the gate is open. The handler may outlive the gate.
  HttpServer::Handler Then(Reply reply) const;

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
  std::atomic<bool> opened_ = false;
};

}  // namespace Kiv::Testing
