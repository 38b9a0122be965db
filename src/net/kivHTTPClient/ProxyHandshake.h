#pragma once

#include "net/kivHTTPClient/Client.h"

namespace Kiv::Http {

/// Opens a tunnel to a server through an HTTP proxy (CONNECT, with Basic credentials) or a SOCKS5 proxy (without
/// authentication, or with a user name and a password). `done` runs once with the stream on success, from a later
/// loop turn, unless the handshake is destroyed first.
class ProxyHandshake {
 public:
  ProxyHandshake(std::string host, uint16_t port, ProxyInfo proxy, int32_t timeout, Connector::Done done);
  ~ProxyHandshake();
  uint32_t Start();

 private:
  /// How much of a reply there is: more is needed (< 0), or it is complete (0), or it is wrong (a result code).
  using Judge = std::function<int64_t(std::string_view reply)>;

  void OnProxyConnected(uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address);
  void Write(std::string bytes, std::function<void()> next);
  void ReadReply(Judge judge, std::function<void()> next);
  void ReadMore();
  void Finish(uint32_t status);
  /// How long the next write or read may wait: what is left of the connect time-out, at most the time-out of one
  /// reply, and at least a millisecond.
  int32_t TimeLeft() const;

  void StartHttp();
  void OnHttpReply();
  void StartSocks();
  void OnSocksMethod();
  void SendSocksCredentials();
  void SendSocksConnect();
  void OnSocksConnected();

  std::string host_;
  uint16_t port_;
  ProxyInfo proxy_;
  int32_t timeout_;
  uint64_t deadline_ = 0;
  Connector::Done done_;
  std::unique_ptr<Connector> connector_;
  std::unique_ptr<Stream> stream_;
  std::string proxy_address_;
  std::string reply_;
  std::vector<char> read_buffer_;
  Judge judge_;
  std::function<void()> after_reply_;
  uint8_t method_ = 0;
  /// The step of the handshake under way, which names its failures in the log: 0 for the CONNECT request, else the
  /// SOCKS5 step (1 method negotiation, 2 user name and password, 3 CONNECT).
  int step_ = 0;
  uint32_t send_failure_ = KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_SEND;
};

}  // namespace Kiv::Http
