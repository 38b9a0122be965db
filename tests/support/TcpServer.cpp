/*
 * Serves scripted TCP connections on loopback, with one thread that accepts and one for each
 * connection. The sockets do not block, so waiting is left to WaitUntil, which watches the wanted
 * socket and the stop signal together. The server's destructor sends the stop signal a datagram
 * that is never read, so it ends the waits of all threads, present and later. A Peer gathers what
 * it receives in `unread_`, from whose front Read and ReadThrough take their part.
 */
#include "support/TcpServer.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <list>
#include <stdexcept>

#include "support/Sockets.h"

namespace Kiv::Testing {
namespace {

constexpr size_t kPieceSize = 64 * 1024;

uv_os_sock_t Native(intptr_t socket) { return static_cast<uv_os_sock_t>(socket); }

template <class Value>
void SetOption(intptr_t socket, int level, int name, Value value) {
  setsockopt(Native(socket), level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

sockaddr_in AddressOf(intptr_t socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &size);
  return address;
}

intptr_t OpenOnLoopback(int type) {
  const uv_os_sock_t socket = OpenSocket(AF_INET, type);
  sockaddr_in address{};
  // The port stays 0, so the system picks a free one, which AddressOf can then tell.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("Cannot bind a socket on loopback");
  }
  return static_cast<intptr_t>(socket);
}

enum class Ready { kToRead, kToWrite };

/// False when the server stops first.
bool WaitUntil(Ready ready, intptr_t socket, intptr_t stop_signal) {
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  fd_set* const wanted = ready == Ready::kToRead ? &readable : &writable;
  // The stop signal is watched for reading even when the other socket waits to write.
  FD_SET(Native(stop_signal), &readable);
  FD_SET(Native(socket), wanted);
  // select leaves only the ready sockets in the sets, and wants the highest descriptor plus one.
  // If it fails, the answer is true: the caller then tries its call and returns here if that would
  // block.
  const int count = select(static_cast<int>(std::max(socket, stop_signal)) + 1, &readable, &writable, nullptr, nullptr);
  return count < 0 || !FD_ISSET(Native(stop_signal), &readable);
}

}  // namespace

Peer::~Peer() { CloseSocket(Native(socket_)); }

// If "ab" and then "cdef" arrive, Read(4) answers "abcd" and leaves "ef" for the next call.
std::string Peer::Read(size_t size) {
  while (unread_.size() < size && ReadMore()) continue;
  return Take(size);
}

// All unread bytes are searched again after each piece, so an `end` that is split between two
// pieces is found. If it never comes, the bytes stay unread and Read can still take them.
std::string Peer::ReadThrough(std::string_view end) {
  while (unread_.find(end) == std::string::npos) {
    if (!ReadMore()) return {};
  }
  return Take(unread_.find(end) + end.size());
}

bool Peer::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The cap keeps the length within an int. The system may take fewer bytes than offered, so
    // only those it took are removed.
    const int sent = SendSome(Native(socket_), bytes.data(), static_cast<int>(std::min(bytes.size(), kPieceSize)));
    if (sent >= 0) {
      bytes.remove_prefix(sent);
    } else if (!WouldHaveBlocked() || !WaitUntil(Ready::kToWrite, socket_, stop_signal_)) {
      return false;
    }
  }
  return true;
}

bool Peer::Drip(std::string_view bytes) {
  return std::ranges::all_of(bytes, [this](const char& byte) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return Send({&byte, 1});
  });
}

void Peer::WaitForClose() {
  while (ReadMore()) unread_.clear();
}

// Lingering for zero seconds makes the close in the destructor drop the connection with a reset.
void Peer::ResetOnClose() { SetOption(socket_, SOL_SOCKET, SO_LINGER, linger{1, 0}); }

bool Peer::ReadMore() {
  char buffer[kPieceSize];
  while (WaitUntil(Ready::kToRead, socket_, stop_signal_)) {
    const auto size = recv(Native(socket_), buffer, sizeof buffer, 0);
    // A socket can be reported as ready and still have nothing to read, so this waits again. A
    // size of 0 is the client's orderly close, and any other error counts as the end too.
    if (size < 0 && WouldHaveBlocked()) continue;
    if (size > 0) unread_.append(buffer, size);
    return size > 0;
  }
  return false;
}

std::string Peer::Take(size_t size) {
  std::string taken = unread_.substr(0, size);
  unread_.erase(0, size);
  return taken;
}

TcpServer::TcpServer(Script script)
    : script_(std::move(script)),
      listener_(OpenOnLoopback(SOCK_STREAM)),
      stop_signal_(OpenOnLoopback(SOCK_DGRAM)),
      port_(ntohs(AddressOf(listener_).sin_port)) {
  listen(Native(listener_), SOMAXCONN);
  // The thread starts last, since it uses the listener, the stop signal and the script at once.
  acceptor_ = std::thread(&TcpServer::AcceptConnections, this);
}

TcpServer::~TcpServer() {
  const sockaddr_in self = AddressOf(stop_signal_);
  sendto(Native(stop_signal_), "!", 1, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self);
  // The acceptor ends only after its scripts have, so no thread uses the sockets when they are
  // closed below.
  acceptor_.join();
  CloseSocket(Native(listener_));
  CloseSocket(Native(stop_signal_));
}

std::string TcpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TcpServer::AcceptConnections() {
  // The destructor of each future waits for its script.
  std::list<std::future<void>> scripts;
  while (WaitUntil(Ready::kToRead, listener_, stop_signal_)) {
    const uv_os_sock_t accepted = AcceptSocket(Native(listener_));
    // The client may have gone before it was accepted; the server then waits for the next one.
    if (accepted == kNoSocket) continue;
    ++connection_count_;
    // Only finished scripts are removed, because destroying the future of a running one would hold
    // up the next connections.
    scripts.remove_if(
        [](auto& script) { return script.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    scripts.push_back(std::async(std::launch::async, [this, socket = static_cast<intptr_t>(accepted)] {
      // Otherwise the system could hold back small pieces and join them, which would undo what
      // Drip does.
      SetOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
      Peer peer(socket, stop_signal_);
      script_(peer);
    }));
  }
}

// Binding makes the system choose a free port, and the socket is closed without ever having
// listened on it.
uint16_t UnusedPort() {
  const intptr_t socket = OpenOnLoopback(SOCK_STREAM);
  const uint16_t port = ntohs(AddressOf(socket).sin_port);
  CloseSocket(Native(socket));
  return port;
}

}  // namespace Kiv::Testing
