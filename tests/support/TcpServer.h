#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace Kiv::Testing {

/// The server's end of one connection. Every call blocks, and gives up when the client has gone or the server stops.
class Peer {
 public:
  Peer(intptr_t socket, intptr_t stop_signal) : socket_(socket), stop_signal_(stop_signal) {}
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  /// The next `size` bytes, or fewer when no more come.
  std::string Read(size_t size);

  /// Everything up to and including `end`; empty when that never comes.
  std::string ReadThrough(std::string_view end);

  bool Send(std::string_view bytes);

  /// Sends one byte at a time, with a pause in which the client can read each on its own.
  bool Drip(std::string_view bytes);

  /// Says nothing until the client closes the connection.
  void WaitForClose();

  /// Makes the connection end with a reset instead of an orderly close.
  void ResetOnClose();

 private:
  bool ReadMore();
  std::string Take(size_t size);

  intptr_t socket_;
  intptr_t stop_signal_;
  std::string unread_;
};

/// Listens on a free loopback port and runs a script for each connection, on a thread of its own. The connection is
/// closed when the script returns. The destructor interrupts the scripts and waits for them.
class TcpServer {
 public:
  using Script = std::function<void(Peer&)>;

  explicit TcpServer(Script script);
  ~TcpServer();

  uint16_t Port() const { return port_; }

  /// "http://127.0.0.1:<port><path>".
  std::string Url(std::string_view path = "/") const;

  /// How many connections were accepted so far.
  int ConnectionCount() const { return connection_count_; }

 private:
  void AcceptConnections();

  Script script_;
  intptr_t listener_;
  /// A datagram socket that sends to itself. Once it has, it stays readable and ends every wait.
  intptr_t stop_signal_;
  uint16_t port_;
  std::atomic<int> connection_count_ = 0;
  std::thread acceptor_;
};

/// A loopback port on which nothing listens.
uint16_t UnusedPort();

}  // namespace Kiv::Testing
