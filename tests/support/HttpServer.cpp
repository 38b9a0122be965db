/*
 * Reads requests from a connection, records each and answers it from a table of handlers keyed by
 * path. Serve loops over ReadRequest and Answer until the client sends no more, a send fails or a
 * reply ends the connection. The connections' threads and the test share the handlers and the
 * recorded requests under one mutex, but a handler runs outside it.
 */
#include "support/HttpServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "foundation/Strings.h"

namespace Kiv::Testing {

std::string ReceivedRequest::Method() const { return head.substr(0, head.find(' ')); }

std::string ReceivedRequest::Target() const {
  // In "GET /a?b HTTP/1.1" the target starts at 4 and the next space is at 8, which leaves "/a?b".
  const size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

std::optional<std::string> ReceivedRequest::Header(std::string_view name) const {
  // The line break and the colon make the whole name match: "Accept" finds neither
  // "Accept-Encoding" nor the end of a longer name.
  const std::string prefix = "\r\n" + std::string(name) + ':';
  for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    const std::string_view rest = std::string_view(head).substr(at);
    if (!StartsWithIgnoringCase(rest, prefix)) continue;
    // The search for the line's end starts at 2 to pass the break that rest begins with. For
    // "\r\nHost: a\r\n" it finds 9, and less the prefix of 7 that leaves " a", trimmed to "a".
    return std::string(Trim(rest.substr(prefix.size(), rest.find("\r\n", 2) - prefix.size())));
  }
  return std::nullopt;
}

std::optional<ReceivedRequest> ReadRequest(Peer& peer) {
  ReceivedRequest request{.head = peer.ReadThrough("\r\n\r\n")};
  if (request.head.empty()) return std::nullopt;
  // Without a Content-Length the body is empty, and nothing more is read.
  request.body = peer.Read(ReadUInt32(request.Header("Content-Length").value_or("0"), 10));
  return request;
}

Reply Respond(int status, std::string_view body, std::string_view headers) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") +
                      "\r\nConnection: keep-alive\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return {bytes.append(headers).append("\r\n").append(body)};
}

HttpServer::HttpServer() : server_([this](Peer& peer) { Serve(peer); }) {}

void HttpServer::On(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void HttpServer::On(const std::string& path, Reply reply) { OnEach(path, {std::move(reply)}); }

void HttpServer::OnEach(const std::string& path, std::vector<Reply> replies) {
  // Answer copies the handler for each request, so the counter is shared between the copies. With
  // two replies the indices run 0, 1, 1; there must be at least one reply.
  On(path, [replies = std::move(replies), given = std::make_shared<std::atomic<size_t>>(0)](const ReceivedRequest&) {
    return replies[std::min((*given)++, replies.size() - 1)];
  });
}

std::vector<ReceivedRequest> HttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool HttpServer::WaitForRequests(size_t count) const {
  std::unique_lock lock(mutex_);
  return request_came_.wait_for(lock, std::chrono::seconds(60), [&] { return requests_.size() >= count; });
}

void HttpServer::Serve(Peer& peer) {
  while (const std::optional<ReceivedRequest> request = ReadRequest(peer)) {
    const Reply reply = Answer(*request);
    if (!(reply.drip ? peer.Drip(reply.bytes) : peer.Send(reply.bytes))) return;
    if (reply.then == Reply::Then::kReset) peer.ResetOnClose();
    if (reply.then == Reply::Then::kStaySilent) peer.WaitForClose();
    if (reply.then != Reply::Then::kKeepAlive) return;
  }
}

Reply HttpServer::Answer(const ReceivedRequest& request) {
  const std::string target = request.Target();
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = handlers_.find(target.substr(0, target.find('?')));
    // Copied, to be called after the lock is released: a handler that blocks would otherwise hold
    // up On, Requests and the other connections.
    if (found != handlers_.end()) handler = found->second;
  }
  request_came_.notify_all();
  return handler ? handler(request) : Respond(404);
}

void Gate::Open() {
  // A promise takes a value only once and throws the second time, yet the destructor opens a gate
  // that may be open already.
  if (!opened_.exchange(true)) promise_.set_value();
}

HttpServer::Handler Gate::Then(Reply reply) const {
  // The handler's own copy of the shared future keeps the state alive after the gate has gone.
  return [future = future_, reply = std::move(reply)](const ReceivedRequest&) {
    future.wait();
    return reply;
  };
}

}  // namespace Kiv::Testing
