/*
 * Opens the tunnel as a chain of asynchronous steps on one stream: connect to the proxy, send a
 * request, read and judge its reply, then go on to the next step or end. Start checks the
 * arguments and begins the connect, and OnProxyConnected chooses the HTTP or the SOCKS5 chain.
 * Both chains go through Write and ReadReply, which keep the reply, its judge and the continuation
 * in members, so one exchange must end before the next begins. Once the connect is under way,
 * success and failure alike leave through Finish, which gives the result to done_.
 */
#include "net/kivHTTPClient/ProxyHandshake.h"

#include <algorithm>
#include <cstring>

namespace Kiv::Http {
namespace {

// In milliseconds, the cap on one wait. With a connect time-out of 60000, the first write or read
// still waits at most 30000.
constexpr int32_t kReplyTimeout = 30000;
/// The most of a CONNECT reply's head that is read before the proxy counts as broken.
constexpr size_t kMaxHttpReply = 16384;

// Takes the three digits after the first blank, so "HTTP/1.1 200 OK" gives 200. A reply that does
// not have that form gives 0, which OnHttpReply treats like any other refusal.
uint32_t StatusOfReply(std::string_view reply) {
  const size_t blank = reply.find(' ');
  // The blank must stand in the first line, or digits of a later header could be taken for the
  // status. At least four characters must follow it: the three digits and whatever ends them.
  if (blank == std::string_view::npos || reply.substr(0, blank).find('\n') != std::string_view::npos ||
      reply.size() - blank - 1 < 4)
    return 0;
  uint32_t status = 0;
  for (const char c : reply.substr(blank + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + static_cast<uint32_t>(c - '0');
  }
  return status;
}

}  // namespace

ProxyHandshake::ProxyHandshake(std::string host, uint16_t port, ProxyInfo proxy, int32_t timeout, Connector::Done done)
    : host_(std::move(host)), port_(port), proxy_(std::move(proxy)), timeout_(timeout), done_(std::move(done)) {}

ProxyHandshake::~ProxyHandshake() = default;

// A failure found here is the return value, and done_ is not called for it; what fails later is
// reported through Finish instead.
uint32_t ProxyHandshake::Start() {
  if (proxy_.type == KIV_HTTP_PROXY_HTTP) {
    if (!proxy_.Usable()) return KIV_HTTP_ERROR_CODE_INVALID_PROXY;
    if (host_.empty()) return KIV_HTTP_ERROR_CODE_FAIL_OTHER;
  } else {
    if (host_.empty() || port_ == 0) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "sock5_proxy_connect, invalid args.");
      return KIV_HTTP_ERROR_CODE_FAIL_OTHER;
    }
    // Each of these goes into one length byte.
    if (proxy_.type != KIV_HTTP_PROXY_SOCKS5 || !proxy_.Usable() || proxy_.user.size() > 255 ||
        proxy_.password.size() > 255) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "sock5_proxy_connect, invalid proxy.");
      return KIV_HTTP_ERROR_CODE_INVALID_PROXY;
    }
    // The host name is sent with a single length byte too, in SendSocksConnect, so a name of 256
    // characters could not be expressed. Refusing it here saves connecting to the proxy first.
    if (host_.size() > 255) return KIV_HTTP_ERROR_CODE_INVALID_URL;
    KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "sock5_proxy_connect, target=%s:%d proxy=%s:%d", host_.c_str(), port_,
                 proxy_.host.c_str(), proxy_.port);
  }
  // The connect time-out covers the whole handshake, not only the connect: each step waits at most for what is left.
  deadline_ = Now() + static_cast<uint64_t>(timeout_);
  // The connect may use the whole time-out, since deadline_ was set from the same value a moment
  // ago. What it uses up is missing from the waits that follow.
  connector_ = std::make_unique<Connector>(proxy_.host, proxy_.port, timeout_,
                                           [this](uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address) {
                                             OnProxyConnected(status, std::move(tcp), std::move(address));
                                           });
  if (const uint32_t error = connector_->Start()) {
    if (proxy_.type == KIV_HTTP_PROXY_HTTP)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_basic_auth_start, uv_connect_timeout failed, result=%d",
                   static_cast<int>(error));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_start_connect, uv_connect_timeout fail, host=%s:%d.", proxy_.host.c_str(),
                   proxy_.port);
    return error;
  }
  return 0;
}

// On success the connection passes into stream_, which the later steps write to and read from. The
// address is kept for Finish; the SOCKS5 chain replaces it with the address that the proxy reports
// as bound.
void ProxyHandshake::OnProxyConnected(uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address) {
  if (status != 0) {
    if (proxy_.type == KIV_HTTP_PROXY_HTTP)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_basic_auth_on_connect_result, failed, result=%d", static_cast<int>(status));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_connect_result, failed, result=%d, host=%s:%d, timeout=%d.",
                   static_cast<int>(status), proxy_.host.c_str(), proxy_.port, timeout_);
    Finish(status);
    return;
  }
  proxy_address_ = std::move(address);
  stream_ = std::make_unique<Stream>(std::move(tcp));
  stream_->handshake = true;
  if (proxy_.type == KIV_HTTP_PROXY_HTTP)
    StartHttp();
  else
    StartSocks();
}

// Past the deadline the unsigned difference would wrap to a huge number, so 1 is used and the next
// wait ends almost at once. With a deadline of 5000, a clock at 1000 gives 4000 and a clock at
// 5200 gives 1.
int32_t ProxyHandshake::TimeLeft() const {
  const uint64_t now = Now();
  const uint64_t left = deadline_ > now ? deadline_ - now : 1;
  return static_cast<int32_t>(std::min<uint64_t>(left, kReplyTimeout));
}

// Sends one request and runs `next` when it is out. A write that cannot start and one that fails
// later end the handshake alike; step_ only chooses the log line.
void ProxyHandshake::Write(std::string bytes, std::function<void()> next) {
  const uint32_t error = stream_->Write(bytes, TimeLeft(), [this, next](uint32_t result) {
    if (result != 0) {
      const int status = stream_ ? stream_->last_error : 0;
      switch (step_) {
        case 0:
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_send_request_result, status=%d", static_cast<int>(result));
          break;
        case 1:
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step1_send_result, failed, status=%d", status);
          break;
        case 2:
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step2_verify_userpwd_send_result, failed, status=%d", status);
          break;
        default:
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step3_send_result, failed, status=%d, %s", status, uv_strerror(status));
          break;
      }
      // The caller hears send_failure_ whatever the cause, a time-out included; the stream's own
      // error goes to the log.
      Finish(send_failure_);
      return;
    }
    next();
  });
  if (error) {
    const int status = stream_->last_error;
    const char* format = step_ == 0   ? "_start_basic_auth, uv_write failed, ret=%d, %s"
                         : step_ == 1 ? "_step1_auth_method_negotiation, uv_write failed, ret=%d, %s."
                         : step_ == 2 ? "_step2_verify_userpwd, uv_write failed, ret=%d, %s."
                                      : "_step3_request_cmd, uv_write failed, err=%d, %s.";
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, format, status, uv_strerror(status));
    Finish(send_failure_);
  }
}

// Clears reply_, so that the judge counts only the bytes of this exchange. The judge and the
// continuation stay in members because a reply may take several reads.
void ProxyHandshake::ReadReply(Judge judge, std::function<void()> next) {
  reply_.clear();
  judge_ = std::move(judge);
  after_reply_ = std::move(next);
  // Sized before the read begins, since the stream is given a pointer into it. It must not be
  // resized while a read is pending.
  read_buffer_.resize(32768);
  ReadMore();
}

// Does one read and calls itself again while the judge wants more. Each read asks TimeLeft anew,
// so a reply that arrives in many pieces does not get a fresh time-out with each piece.
void ProxyHandshake::ReadMore() {
  const uint32_t error =
      stream_->Read(read_buffer_.data(), read_buffer_.size(), TimeLeft(), [this](uint32_t result, size_t count) {
        // For CONNECT a time-out is reported as a failure to receive from the proxy. For SOCKS5
        // the time-out code passes through unchanged.
        if (result == KIV_HTTP_ERROR_CODE_RECV_TIMEOUT && proxy_.type == KIV_HTTP_PROXY_HTTP) {
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_timeout, timeout");
          result = KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV;
        }
        if (result != 0) {
          if (proxy_.type == KIV_HTTP_PROXY_HTTP && result != KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV)
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_result, failed, status=%d.",
                         stream_ && stream_->last_error ? stream_->last_error : static_cast<int>(result));
          Finish(proxy_.type == KIV_HTTP_PROXY_HTTP ? uint32_t{KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV} : result);
          return;
        }
        if (count == 0) {
          // The proxy closed the connection: nothing at all, or a reply cut short.
          const bool nothing = reply_.empty();
          const int length = static_cast<int>(reply_.size());
          if (step_ == 0)
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_result, failed, status=%d.", 0);
          else if (step_ == 1 && nothing)
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step1_recv_result, connection closed, result=%d.", 0);
          else if (step_ == 1)
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step1_recv_result, length is invalid, length=%d.", length);
          else if (step_ == 2)
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step2_verify_userpwd_recv_result, invalid length, reply_length=%d",
                         length);
          else if (nothing)
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step3_recv_result, length=%d", 0);
          else
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step3_recv_result, invalid length, length=%d", length);
          // For SOCKS5 the code depends on how far the proxy got. Silence after the greeting,
          // marked by 0xff in method_, is a plain receive failure, and silence at a later step is
          // a proxy receive failure. A partial reply, such as one byte of the two that answer the
          // greeting, counts as a refusal.
          Finish(proxy_.type == KIV_HTTP_PROXY_HTTP ? KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV
                 : nothing
                     ? (method_ == 0xff ? KIV_HTTP_ERROR_CODE_FAIL_RECV : KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV)
                     : KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY);
          return;
        }
        reply_.append(read_buffer_.data(), count);
        // The judge sees everything received since ReadReply, not just the latest piece, so it
        // needs no memory of its own.
        const int64_t verdict = judge_(reply_);
        if (verdict < 0) {
          ReadMore();
        } else if (verdict > 0) {
          Finish(static_cast<uint32_t>(verdict));
        } else {
          // Moved to a local because the next step may set after_reply_ again through ReadReply,
          // which would replace the function while it runs.
          const std::function<void()> next = std::move(after_reply_);
          next();
        }
      });
  if (error) {
    if (step_ == 0)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_recv, uv_read_start failed, ret=%d, %s.", stream_->last_error,
                   uv_strerror(stream_->last_error));
    Finish(KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV);
  }
}

// Moves done_ out before the call, so the callback no longer depends on this object while it runs.
void ProxyHandshake::Finish(uint32_t status) {
  Connector::Done done = std::move(done_);
  if (!done) return;
  if (status != 0) {
    // The connection is dropped before the caller hears of the failure.
    stream_.reset();
    done(status, {}, {});
    return;
  }
  // Release takes the connection out of the stream, so that dropping the stream afterwards does
  // not take the connection with it.
  UvHandle<uv_tcp_t> tcp = stream_->Release();
  stream_.reset();
  // Members are not used after this call, and the callers of Finish return straight away as well,
  // so the callback may let go of the handshake.
  done(0, std::move(tcp), proxy_address_);
}

// --- HTTP CONNECT ----------------------------------------------------------------------------------------------------

void ProxyHandshake::StartHttp() {
  // Stays empty when no user name is set, and the request then has no authorization line at all.
  std::string authorization;
  if (!proxy_.user.empty())
    authorization = "Proxy-Authorization: Basic " + base64_encode(proxy_.user + ":" + proxy_.password) + "\r\n";
  const std::string target = host_ + ":" + std::to_string(port_);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n" + authorization +
                        "Accept: */*\r\nProxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";
  Write(std::move(request), [this] {
    ReadReply(
        [](std::string_view reply) -> int64_t {
          // The end of the head is looked for before the size is checked, so the limit stops only
          // a reply whose head has not ended yet.
          if (reply.find("\r\n\r\n") != std::string_view::npos) return 0;
          return reply.size() > kMaxHttpReply ? KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV : -1;
        },
        [this] { OnHttpReply(); });
  });
}

// Only 200 opens the tunnel. 401 and 407 mean that the proxy refuses this user; the rest, such as
// 502 or an unreadable status line, is reported as a failed connect.
void ProxyHandshake::OnHttpReply() {
  const uint32_t status = StatusOfReply(reply_);
  if (status == 200) {
    Finish(0);
    return;
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_result, svr return failed, status_code=%d content=%.*s",
               static_cast<int>(status), static_cast<int>(std::min<size_t>(reply_.size(), 300)), reply_.data());
  Finish(status == 401 || status == 407 ? KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY
                                        : KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_CONNECT);
}

// --- SOCKS5 ----------------------------------------------------------------------------------------------------------

namespace {

// A reply of exactly `size` bytes.
/// -1 while more is to come, 0 for a reply of exactly `size` bytes, else a failure after logging `format`.
int64_t Exactly(std::string_view reply, size_t size, const char* format) {
  if (reply.size() < size) return -1;
  if (reply.size() == size) return 0;
  // Surplus bytes are refused rather than kept for the next step, because ReadReply empties reply_
  // before each exchange.
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, format, static_cast<int>(reply.size()));
  return KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY;
}

}  // namespace

void ProxyHandshake::StartSocks() {
  step_ = 1;
  // Just one method is offered: 2, user name and password, when there is a user name, else 0, no
  // authentication. With a user name the greeting is the bytes 5, 1, 2.
  method_ = proxy_.user.empty() ? 0 : 2;
  const char greeting[] = {5, 1, static_cast<char>(method_)};
  // The length is given because the last byte is zero when no authentication is offered, and a
  // plain C string would end there.
  Write(std::string(greeting, 3), [this] {
    const uint8_t offered = method_;
    method_ = 0xff;  // An empty answer to the greeting is a plain failure to receive.
    ReadReply(
        [](std::string_view reply) { return Exactly(reply, 2, "_step1_recv_result, length is invalid, length=%d."); },
        [this, offered] {
          // The method set aside during the read is put back, since OnSocksMethod compares the
          // proxy's choice with it.
          method_ = offered;
          OnSocksMethod();
        });
  });
}

// Exactly has made sure of two bytes, so both can be read. The proxy must choose the one method
// offered; its answer 0xff, that it accepts none, differs from 0 and 2 and so ends here as a
// refusal.
void ProxyHandshake::OnSocksMethod() {
  const auto version = static_cast<uint8_t>(reply_[0]);
  const auto method = static_cast<uint8_t>(reply_[1]);
  if (version != 5 || method != method_) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                 "_step1_recv_result, method nego failed, ver=%d, reply_method=%d, accept_method=%d", version, method,
                 method_);
    Finish(KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY);
    return;
  }
  if (method_ == 2)
    SendSocksCredentials();
  else
    SendSocksConnect();
}

void ProxyHandshake::SendSocksCredentials() {
  step_ = 2;
  // One byte of value 1, the version of this exchange. Start has limited both texts to 255 bytes,
  // so each length fits its byte: user "bob" with password "pw" gives 1, 3, "bob", 2, "pw".
  std::string request(1, 1);
  request += static_cast<char>(proxy_.user.size());
  request += proxy_.user;
  request += static_cast<char>(proxy_.password.size());
  request += proxy_.password;
  Write(std::move(request), [this] {
    ReadReply(
        [](std::string_view reply) {
          return Exactly(reply, 2, "_step2_verify_userpwd_recv_result, invalid length, reply_length=%d");
        },
        [this] {
          // A status of zero means accepted; the version byte before it is not examined.
          if (reply_[1] != 0) {
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step2_verify_userpwd_recv_result, failed, reply_status=%d",
                         static_cast<uint8_t>(reply_[1]));
            Finish(KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY);
            return;
          }
          SendSocksConnect();
        });
  });
}

void ProxyHandshake::SendSocksConnect() {
  step_ = 3;
  std::string request = {5, 1, 0};
  unsigned char address[16];
  // The host is tried as an IPv4 address, then as an IPv6 address, and otherwise sent as a name,
  // which leaves the lookup to the proxy.
  if (uv_inet_pton(AF_INET, host_.c_str(), address) == 0) {
    request += '\1';
    request.append(reinterpret_cast<char*>(address), 4);
  } else if (uv_inet_pton(AF_INET6, host_.c_str(), address) == 0) {
    request += '\4';
    request.append(reinterpret_cast<char*>(address), 16);
  } else {
    request += '\3';
    request += static_cast<char>(host_.size());
    request += host_;
  }
  // The port goes high byte first: 443 is sent as 1 and 187.
  request += static_cast<char>(port_ >> 8);
  request += static_cast<char>(port_ & 0xff);
  Write(std::move(request), [this] {
    ReadReply(
        [](std::string_view reply) -> int64_t {
          // Version, result, reserved byte and address type must all be here before the reply can
          // be judged or its length known.
          if (reply.size() < 4) return -1;
          const char* failure = reply[0] != 5   ? "_step3_recv_result, invalid version, ver=%d"
                                : reply[1] != 0 ? "_step3_recv_result, svr reply fail, ver=%d"
                                : reply[2] != 0 ? "_step3_recv_result, resv not zero, resv=%d"
                                                : nullptr;
          if (failure) {
            const size_t at = reply[0] != 5 ? 0 : reply[1] != 0 ? 1 : 2;
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, failure, static_cast<uint8_t>(reply[at]));
            return KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY;
          }
          // Four bytes of head, the address and two bytes of port: 4 + 4 + 2 = 10 for IPv4 and 4 +
          // 16 + 2 = 22 for IPv6. Another address type gives 0 and is refused below, as is a reply
          // longer than its type allows.
          const size_t size = reply[3] == 1 ? 10 : reply[3] == 4 ? 22 : 0;
          if (size != 0 && reply.size() < size) return -1;
          if (size != 0 && reply.size() == size) return 0;
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_step3_recv_result, invalid address type, atype=%d",
                       static_cast<uint8_t>(reply[3]));
          return KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY;
        },
        [this] { OnSocksConnected(); });
  });
}

void ProxyHandshake::OnSocksConnected() {
  // Zeroed, so that the text is empty if the address cannot be formatted.
  char text[64] = {};
  const bool v4 = reply_[3] == 1;
  uv_inet_ntop(v4 ? AF_INET : AF_INET6, reply_.data() + 4, text, sizeof text);
  // The port follows the four bytes of head and the address, at 4 + 4 = 8 or 4 + 16 = 20.
  const size_t port_at = v4 ? 8 : 20;
  // The bytes are made unsigned first, since a char above 127 may be negative and would spoil the
  // sum. Bytes 1 and 187 give 256 + 187 = 443.
  const int bound_port = static_cast<uint8_t>(reply_[port_at]) << 8 | static_cast<uint8_t>(reply_[port_at + 1]);
  KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "_step3_recv_result, bound=%s:%d", text, bound_port);
  proxy_address_ = text;
  Finish(0);
}

}  // namespace Kiv::Http
