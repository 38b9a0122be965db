#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/Strings.h"
#include "net/kivHTTPClient/Client.h"
#include "net/kivHTTPClient/ProxyHandshake.h"
#include "net/kivHTTPClient/Resolver.h"

namespace Kiv::Http {
namespace {

std::atomic<uint32_t> connection_ids = 0;

uint32_t NextId(std::atomic<uint32_t>& counter) {
  uint32_t id;
  do id = ++counter;
  while (id == 0);
  return id;
}

std::string AddressText(const sockaddr* address) {
  char text[64] = {};
  if (address->sa_family == AF_INET)
    uv_ip4_name(reinterpret_cast<const sockaddr_in*>(address), text, sizeof text);
  else if (address->sa_family == AF_INET6)
    uv_ip6_name(reinterpret_cast<const sockaddr_in6*>(address), text, sizeof text);
  return text;
}

}  // namespace

// --- Timers and sockets ----------------------------------------------------------------------------------------------

bool Timer::Start(uint64_t milliseconds, std::function<void()> callback, uint64_t repeat) {
  if (!handle_) {
    uv_loop_t* loop = get_uv_loop();
    if (!loop) return false;
    auto* timer = new uv_timer_t;
    if (const int result = uv_timer_init(loop, timer); result != 0) {
      last_error = result;
      init_failed = true;
      delete timer;
      return false;
    }
    handle_ = UvHandle<uv_timer_t>(timer);
  }
  handle_->data = this;
  callback_ = std::move(callback);
  init_failed = false;
  last_error = uv_timer_start(
      handle_.get(),
      [](uv_timer_t* timer) {
        if (auto* self = static_cast<Timer*>(timer->data)) {
          const std::function<void()> callback = self->callback_;
          callback();
        }
      },
      milliseconds, repeat);
  return last_error == 0;
}

void Timer::Stop() {
  if (handle_) uv_timer_stop(handle_.get());
}

Platform::NativeSocket CreateNonLSPSocket(int family, int type, int protocol) {
  auto& cached = Modules().base_providers[family == AF_INET6 ? 1 : 0];
  if (!cached) {
    cached = Platform::GetBaseProviderInfo(type);
    if (!*cached && LogEnabled()) {
      const Platform::ProtocolList list = Platform::LogWSAProtocols();
      if (!list.ok)
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "LogWSAProtocols, WSAEnumProtocolsA fail, ret=%d, err=%d", list.result,
                     list.error);
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                   "CreateNonLSPSocket, _GetBaseProviderInfo fail, af=%d, type=%d, protocol=%d, Protocol List:\n%s\n",
                   family, type, protocol, list.lines.c_str());
    }
  }
  const Platform::ProviderRecord* record = cached->get();
  int error = 0;
  Platform::NativeSocket made = Platform::CreateProviderSocket(family, type, protocol, record, error);
  if (made != Platform::kNoSocket) return made;
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "CreateNonLSPSocket, WSASocket fail, af=%d, type=%d, protocol=%d, info=0x%p, err=%d",
               family, type, protocol, static_cast<const void*>(record), error);
  for (const int tried : {protocol, 0}) {
    made = Platform::CreatePlainSocket(family, type, tried, error);
    if (made != Platform::kNoSocket) return made;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "CreateNonLSPSocket, socket fail, af=%d, type=%d, protocol=%d, err=%d", family,
                 type, tried, error);
  }
  return Platform::kNoSocket;
}

Platform::NativeSocket _create_socket(int family) {
  bool use_third_lsp = false;
  if (const auto options = Options()) {
    std::shared_lock lock(options->mutex);
    use_third_lsp = options->use_third_lsp;
  }
  if (use_third_lsp) {
    int error = 0;
    const Platform::NativeSocket made = Platform::CreatePlainSocket(family, SOCK_STREAM, IPPROTO_TCP, error);
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "uv_client_tcp_init, use_third_lsp, sock=0x%p, err=%d.",
                 reinterpret_cast<void*>(made), error);
    return made;
  }
  if (family != AF_INET && family != AF_INET6) {
    KIV_HTTP_ASSERT(false);
    return Platform::kNoSocket;
  }
  return CreateNonLSPSocket(family, SOCK_STREAM, IPPROTO_TCP);
}

UvHandle<uv_tcp_t> uv_client_tcp_init(uv_loop_t* loop, int family) {
  const Platform::NativeSocket socket = _create_socket(family);
  if (socket == Platform::kNoSocket) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "uv_client_tcp_init, _create_socket fail");
    return {};
  }
  auto* tcp = new uv_tcp_t;
  if (const int result = uv_tcp_init(loop, tcp); result != 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "uv_client_tcp_init, uv_tcp_init fail, ret=%d", result);
    Platform::CloseSocket(socket);
    delete tcp;
    return {};
  }
  UvHandle<uv_tcp_t> owned(tcp);
  if (const int result = uv_tcp_open(tcp, static_cast<uv_os_sock_t>(socket)); result != 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "uv_client_tcp_init, uv_tcp_open fail, ret=%d", result);
    Platform::CloseSocket(socket);
    return {};
  }
  // From here on the handle owns the socket and closes it with itself.
  sockaddr_storage any{};
  if (family == AF_INET6)
    uv_ip6_addr("::", 0, reinterpret_cast<sockaddr_in6*>(&any));
  else
    uv_ip4_addr("0.0.0.0", 0, reinterpret_cast<sockaddr_in*>(&any));
  if (const int result = uv_tcp_bind(tcp, reinterpret_cast<const sockaddr*>(&any), 0); result != 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                 family == AF_INET6 ? "uv_client_tcp_init, uv_tcp_bind fail, AF_INET6, ret=%d"
                                    : "uv_client_tcp_init, uv_tcp_bind fail, AF_INET, ret=%d",
                 result);
    return {};
  }
  uv_tcp_nodelay(tcp, 1);
  return owned;
}

std::optional<ProxyInfo> CopyProxy(const KivHttpProxyInfo* proxy) {
  if (!proxy) return std::nullopt;
  return ProxyInfo{proxy->type,
                   std::string(OrEmpty(proxy->host)),
                   proxy->port,
                   std::string(OrEmpty(proxy->user)),
                   std::string(OrEmpty(proxy->password)),
                   std::string(OrEmpty(proxy->domain))};
}

// --- Stream ----------------------------------------------------------------------------------------------------------

Stream::Stream(UvHandle<uv_tcp_t> tcp) : tcp_(std::move(tcp)) {
  if (tcp_) tcp_->data = this;
}

UvHandle<uv_tcp_t> Stream::Release() {
  timer_.Close();
  if (tcp_) uv_read_stop(reinterpret_cast<uv_stream_t*>(tcp_.get()));
  reading_ = false;
  return std::move(tcp_);
}

uint32_t Stream::Write(std::string_view bytes, int32_t timeout, WriteDone done) {
  if (!tcp_) return KIV_HTTP_ERROR_CODE_FAIL_SEND;
  auto* stream = reinterpret_cast<uv_stream_t*>(tcp_.get());
  // Most writes fit in the socket's buffer: sent here, they need no request, no copy, no wait for the socket to become
  // writable and no change to what the loop polls for. What does not fit, or fails, goes the usual way, which reports
  // it.
  uv_buf_t whole = uv_buf_init(const_cast<char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
  const int tried = uv_try_write(stream, &whole, 1);
  const size_t taken = tried > 0 ? static_cast<size_t>(tried) : 0;
  if (taken == bytes.size()) {
    write_done_ = std::move(done);
    const std::weak_ptr<char> alive = alive_;
    const size_t size = bytes.size();
    const auto report = [this, alive, size] {
      if (alive.expired()) return;
      Modules().stats.AddSent(size);
      if (WriteDone done = std::move(write_done_)) done(0);
    };
    // The caller hears of it once it has returned, as of any other write.
    if (!async_run(report)) report();
    return 0;
  }
  auto* request = new WriteRequest{{}, std::string(bytes)};
  request->request.data = request;
  const uv_buf_t buffer =
      uv_buf_init(request->bytes.data() + taken, static_cast<unsigned>(request->bytes.size() - taken));
  if (const int result = uv_write(&request->request, stream, &buffer, 1, OnWritten); result != 0) {
    last_error = result;
    delete request;
    return KIV_HTTP_ERROR_CODE_FAIL_SEND;
  }
  write_done_ = std::move(done);
  const bool timed = timer_.Start(static_cast<uint64_t>(timeout), [this] {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_uv_write_timeout, id=%u", log_id);
    // Closing the handle cancels the write, whose completion then finds no one to report to.
    tcp_.reset();
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_send_result, timeout, id=%u, status=%d", log_id, UV_ECANCELED);
    if (WriteDone done = std::move(write_done_)) done(KIV_HTTP_ERROR_CODE_SEND_TIMEOUT);
  });
  if (!timed) KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_uv_write_with_timeout, start timer failed, id=%u", log_id);
  return 0;
}

void Stream::OnWritten(uv_write_t* request, int status) {
  std::unique_ptr<WriteRequest> owned(static_cast<WriteRequest*>(request->data));
  auto* self = static_cast<Stream*>(request->handle->data);
  if (!self) return;
  self->timer_.Stop();
  WriteDone done = std::move(self->write_done_);
  if (status < 0) {
    self->last_error = status;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_send_result, failed, id=%u, status=%d", self->log_id, status);
    if (done) done(KIV_HTTP_ERROR_CODE_FAIL_SEND);
    return;
  }
  Modules().stats.AddSent(owned->bytes.size());
  if (done) done(0);
}

uint32_t Stream::Read(char* buffer, size_t capacity, int32_t timeout, ReadDone done) {
  if (!tcp_) return KIV_HTTP_ERROR_CODE_FAIL_RECV;
  // Reading stays on between reads, so that the next read costs the loop no change to what it polls for. Whatever
  // arrives while no read waits is left in the socket: there is no buffer to take it, and reading stops until the next.
  const auto allocate = [](uv_handle_t* handle, size_t, uv_buf_t* out) {
    auto* self = static_cast<Stream*>(handle->data);
    *out = self && self->read_done_ ? uv_buf_init(self->buffer_, static_cast<unsigned>(self->capacity_))
                                    : uv_buf_init(nullptr, 0);
  };
  if (!reading_) {
    if (const int result = uv_read_start(reinterpret_cast<uv_stream_t*>(tcp_.get()), allocate, OnRead); result != 0) {
      last_error = result;
      if (handshake)
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "uv_recv_timeout, uv_read_start failed.");
      else
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_real_start_recv, uv_read_start failed, id=%d", static_cast<int>(log_id));
      return KIV_HTTP_ERROR_CODE_FAIL_RECV;
    }
    reading_ = true;
  }
  buffer_ = buffer;
  capacity_ = capacity;
  unasked_ = false;
  read_done_ = std::move(done);
  timer_.Start(static_cast<uint64_t>(timeout), [this] {
    if (handshake)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_uv_recv_timeout");
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_response_timeout, timeout, id=%u", log_id);
    FinishRead(KIV_HTTP_ERROR_CODE_RECV_TIMEOUT, 0);
  });
  return 0;
}

uint32_t Stream::ReadLater(uint64_t delay, char* buffer, size_t capacity, int32_t timeout, ReadDone done) {
  if (!tcp_) return KIV_HTTP_ERROR_CODE_FAIL_RECV;
  const bool started = timer_.Start(delay, [this, buffer, capacity, timeout, done] {
    if (const uint32_t error = Read(buffer, capacity, timeout, done)) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_delay_start_recv, _real_start_recv failed, err=%d", error);
      done(error, 0);
    }
  });
  if (started) return 0;
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "http_recv, uv_timer_start failed, id=%u", log_id);
  return KIV_HTTP_ERROR_CODE_TIMER_ERROR;
}

void Stream::OnRead(uv_stream_t* stream, ssize_t count, const uv_buf_t*) {
  auto* self = static_cast<Stream*>(stream->data);
  if (!self) return;
  if (!self->read_done_) {
    // Nothing was taken from the socket: what is there, an end or an error included, waits for the next read.
    uv_read_stop(stream);
    self->reading_ = false;
    self->unasked_ = true;
    return;
  }
  if (count == 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "_on_recv_response, nread==0, id=%u", self->log_id);
    return;
  }
  if (count > 0) {
    Modules().stats.AddReceived(static_cast<uint64_t>(count));
    self->FinishRead(0, static_cast<size_t>(count));
  } else if (count == UV_EOF) {
    if (self->handshake)
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_uv_recv_result, remote close the connection, nread=%d",
                   static_cast<int>(count));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_recv_response, remote close the connection, id=%u, read=%d", self->log_id,
                   static_cast<int>(count));
    self->FinishRead(0, 0);
  } else {
    self->last_error = static_cast<int>(count);
    if (self->handshake)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_uv_recv_result, failed, status=%d", static_cast<int>(count));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_response, failed, id=%u, read=%d", self->log_id,
                   static_cast<int>(count));
    self->FinishRead(KIV_HTTP_ERROR_CODE_FAIL_RECV, 0);
  }
}

void Stream::FinishRead(uint32_t result, size_t count) {
  // libuv stops reading by itself at an end or an error.
  if (result != 0 || count == 0) {
    if (tcp_) uv_read_stop(reinterpret_cast<uv_stream_t*>(tcp_.get()));
    reading_ = false;
  }
  timer_.Stop();
  buffer_ = nullptr;
  capacity_ = 0;
  if (ReadDone done = std::move(read_done_)) done(result, count);
}

void Stream::AbandonRead() {
  // Also a read that has yet to start after its pause.
  timer_.Stop();
  read_done_ = nullptr;
  buffer_ = nullptr;
  capacity_ = 0;
}

// --- Connector -------------------------------------------------------------------------------------------------------

// A name is looked up by the resolver's threads, whose answer comes back through the loop's queue, and is dropped when
// the connector that asked, or the loop it belongs to, has gone.
struct Connector::Resolution {
  /// Loop thread only; cleared when the connector stops waiting for the answer.
  Connector* owner;
  std::string host;
  /// The loop that asked, which alone may take the answer.
  uint64_t loop;
  /// The resolver's, for a name that it looks up.
  uint64_t ticket = 0;
};

namespace {

// Numeric addresses need no lookup.
std::optional<sockaddr_storage> NumericAddress(const std::string& host, uint16_t port) {
  sockaddr_storage address{};
  if (uv_ip4_addr(host.c_str(), port, reinterpret_cast<sockaddr_in*>(&address)) == 0 ||
      uv_ip6_addr(host.c_str(), port, reinterpret_cast<sockaddr_in6*>(&address)) == 0)
    return address;
  return std::nullopt;
}

}  // namespace

Connector::Connector(std::string host, uint16_t port, int32_t timeout, Done done)
    : host_(std::move(host)), port_(port), timeout_(timeout), done_(std::move(done)) {}

Connector::~Connector() { StopWaitingForLookup(); }

void Connector::StopWaitingForLookup() {
  if (!resolution_) return;
  resolution_->owner = nullptr;
  if (resolution_->ticket) Resolver::Leave(resolution_->host, resolution_->ticket);
  resolution_.reset();
}

bool Connector::LookUp() {
  auto resolution = std::make_shared<Resolution>(Resolution{.owner = this, .host = host_, .loop = LoopSerial()});
  const auto answer = [](const std::shared_ptr<Resolution>& resolution, int status,
                         const std::vector<sockaddr_storage>& found) {
    if (resolution->loop != LoopSerial()) return;
    Connector* owner = resolution->owner;
    if (!owner) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO,
                   "_on_dns_result, callback is NULL means timeout, free the ctx, host=%s, status=%d",
                   resolution->host.c_str(), status);
      return;
    }
    owner->resolution_.reset();
    std::vector<const sockaddr*> addresses;
    for (const sockaddr_storage& address : found) addresses.push_back(reinterpret_cast<const sockaddr*>(&address));
    owner->OnResolved(status, addresses);
  };
  if (const auto numeric = NumericAddress(host_, port_)) {
    if (!async_run([resolution, answer, numeric] { answer(resolution, 0, {*numeric}); })) return false;
  } else {
    resolution->ticket =
        Resolver::Ask(host_, [resolution, answer](int status, const std::vector<sockaddr_storage>& addresses) {
          // Without a loop the answer has no one to go to, and goes with the last hold on it.
          async_run_safe([resolution, answer, status, addresses] { answer(resolution, status, addresses); });
        });
    if (!resolution->ticket) return false;
  }
  resolution_ = std::move(resolution);
  return true;
}

uint32_t Connector::Start() {
  if (host_.empty() || port_ == 0 || !done_) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  uv_loop_t* loop = get_uv_loop();
  if (!loop) return KIV_HTTP_ERROR_CODE_NULL_EVENT_LOOP;
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "uv_connect_with_timeout, host=%s:%d, timeout=%d", host_.c_str(), port_, timeout_);
  started_ = Now();
  if (!LookUp()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_dns, uv_getaddrinfo failed, host=%s.", host_.c_str());
    return KIV_HTTP_ERROR_CODE_FAIL_START_DNS;
  }
  if (timeout_ > 0) {
    timer_.Start(static_cast<uint64_t>(timeout_), [this] {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_dns_timeout, host=%s, time=%u ms", host_.c_str(),
                   static_cast<unsigned>(Now() - started_));
      Finish(KIV_HTTP_ERROR_CODE_DNS_TIMEOUT, nullptr);
    });
  }
  return 0;
}

void Connector::OnResolved(int status, const std::vector<const sockaddr*>& addresses) {
  timer_.Stop();
  const sockaddr* v4 = nullptr;
  const sockaddr* v6 = nullptr;
  for (const sockaddr* address : addresses) {
    if (address->sa_family == AF_INET && !v4) v4 = address;
    if (address->sa_family == AF_INET6 && !v6) v6 = address;
  }
  const uint64_t used = Now() - started_;
  if (!v4 && !v6) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_dns_result, fail, status=%d, host=%s, time=%u ms", status, host_.c_str(),
                 static_cast<unsigned>(used));
    Finish(status == UV_ENOMEM ? uint32_t{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY}
                               : uint32_t{KIV_HTTP_ERROR_CODE_CONNECT_PROXY_HOST_NOT_FOUND},
           nullptr);
    return;
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_dns_result, dns ok, host=%s, v4=%s, v6=%s, time=%u ms", host_.c_str(),
               v4 ? AddressText(v4).c_str() : "", v6 ? AddressText(v6).c_str() : "", static_cast<unsigned>(used));
  bool any_handle = false;
  for (const sockaddr* address : {v4, v6}) {
    if (!address) continue;
    sockaddr_storage copy{};
    std::memcpy(&copy, address, address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    reinterpret_cast<sockaddr_in*>(&copy)->sin_port = htons(port_);
    any_handle |= Connect(reinterpret_cast<const sockaddr*>(&copy), address->sa_family);
  }
  if (!any_handle) {
    Finish(KIV_HTTP_ERROR_CODE_FAIL_CREATE_SOCKET, nullptr);
    return;
  }
  if (!v4_.pending && !v6_.pending) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_connect, uv_tcp_connect failed, host=%s.", host_.c_str());
    Finish(KIV_HTTP_ERROR_CODE_FAIL_CONNECT, nullptr);
    return;
  }
  if (timeout_ > 0) {
    const uint64_t left = std::max<int64_t>(static_cast<int64_t>(timeout_) - static_cast<int64_t>(used), 1000);
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_start_connect, ctx=%p, timeout=%u ms, host=%s, ipv4=%d, ipv6=%d, use-time=%u ms",
                 static_cast<void*>(this), static_cast<unsigned>(left), host_.c_str(), v4_.pending ? 1 : 0,
                 v6_.pending ? 1 : 0, static_cast<unsigned>(used));
    timer_.Start(left, [this] {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                   "_on_connect_timeout, ctx=%p, host=%s, ip4=%s, ip6=%s, conn4=%p, conn6=%p, time=%u ms",
                   static_cast<void*>(this), host_.c_str(), v4_.address.c_str(), v6_.address.c_str(),
                   static_cast<void*>(v4_.tcp.get()), static_cast<void*>(v6_.tcp.get()),
                   static_cast<unsigned>(Now() - started_));
      Finish(KIV_HTTP_ERROR_CODE_FAIL_CONNECT, nullptr);
    });
  } else {
    KIV_HTTP_LOG(
        KIV_HTTP_LOG_INFO, "_start_connect, without timeout, ctx=%p, host=%s, ipv4=%d, ipv6=%d, use-time=%u ms",
        static_cast<void*>(this), host_.c_str(), v4_.pending ? 1 : 0, v6_.pending ? 1 : 0, static_cast<unsigned>(used));
  }
}

bool Connector::Connect(const sockaddr* address, int family) {
  Attempt& attempt = family == AF_INET ? v4_ : v6_;
  attempt.address = AddressText(address);
  UvHandle<uv_tcp_t> tcp = uv_client_tcp_init(get_uv_loop(), family);
  if (!tcp) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_connect, uv_client_tcp_init failed.");
    return false;
  }
  tcp->data = this;
  auto* request = new uv_connect_t;
  if (uv_tcp_connect(request, tcp.get(), address, OnConnect) != 0) {
    delete request;
    return true;
  }
  attempt.tcp = std::move(tcp);
  attempt.pending = true;
  return true;
}

void Connector::OnConnect(uv_connect_t* request, int status) {
  auto* self = static_cast<Connector*>(request->handle->data);
  auto* handle = reinterpret_cast<uv_tcp_t*>(request->handle);
  delete request;
  if (!self) return;
  Attempt& attempt = self->v4_.tcp.get() == handle ? self->v4_ : self->v6_;
  Attempt& other = &attempt == &self->v4_ ? self->v6_ : self->v4_;
  attempt.pending = false;
  if (status < 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                 &attempt == &self->v4_ ? "_on_connect_result, ipv4 connect fail, host=%s, status=%d"
                                        : "_on_connect_result, ipv6 connect fail, host=%s, status=%d",
                 self->host_.c_str(), status);
    attempt.tcp.reset();
    // The time-out keeps running while the other family may still connect.
    if (!other.pending) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                   "_on_connect_result, failed, ctx=%p, status=%d, host=%s, ip4=%s, ip6=%s, time=%u ms",
                   static_cast<void*>(self), status, self->host_.c_str(), self->v4_.address.c_str(),
                   self->v6_.address.c_str(), static_cast<unsigned>(Now() - self->started_));
      self->Finish(KIV_HTTP_ERROR_CODE_FAIL_CONNECT, nullptr);
    }
    return;
  }
  other.tcp.reset();
  other.pending = false;
  self->Finish(0, &attempt);
}

void Connector::Finish(uint32_t status, Attempt* winner) {
  timer_.Close();
  StopWaitingForLookup();
  Done done = std::move(done_);
  if (!winner) {
    v4_.tcp.reset();
    v6_.tcp.reset();
  }
  if (!done) return;
  if (winner) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "_on_connect_result, success, ctx=%p, host=%s, ip4=%s, ip6=%s, time=%u ms",
                 static_cast<void*>(this), host_.c_str(), v4_.address.c_str(), v6_.address.c_str(),
                 static_cast<unsigned>(Now() - started_));
    UvHandle<uv_tcp_t> tcp = std::move(winner->tcp);
    done(0, std::move(tcp), winner->address);
  } else {
    done(status, {}, {});
  }
}

// --- Connection ------------------------------------------------------------------------------------------------------

Connection::Connection(const AnalyzedUrl& url, std::string url_text, std::optional<ProxyInfo> proxy_info,
                       int32_t timeout)
    : id(NextId(connection_ids)),
      logged_url(std::move(url_text)),
      scheme(url.scheme),
      host(url.host),
      port(url.port),
      proxy(std::move(proxy_info)),
      tls(EqualsIgnoringCase(url.scheme, "https")),
      connect_timeout(timeout) {}

Connection::~Connection() { KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "http_connect_close, id=%d", id); }

uint32_t Connection::Start(Result done) {
  done_ = std::move(done);
  const int32_t timeout = connect_timeout < 1 ? 15000 : connect_timeout;
  if (proxy && proxy->type != KIV_HTTP_PROXY_NONE) {
    if (!proxy->Usable()) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_start_connect, invalid proxy info, proxy-type=%d.",
                   static_cast<int>(proxy->type));
      return KIV_HTTP_ERROR_CODE_INVALID_PROXY;
    }
    handshake_ = std::make_unique<ProxyHandshake>(host, port, *proxy, timeout,
                                                  [this](uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address) {
                                                    OnConnected(status, std::move(tcp), std::move(address), true);
                                                  });
    if (const uint32_t error = handshake_->Start()) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                   proxy->type == KIV_HTTP_PROXY_HTTP ? "_on_async_start_connect, http_proxy_connect failed, err=%d."
                                                      : "_on_async_start_connect, sock5_proxy_connect failed, err=%d.",
                   static_cast<int>(error));
      return error;
    }
    return 0;
  }
  if (tls) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_start_connect, not support https, url=%s", logged_url.c_str());
    return KIV_HTTP_ERROR_CODE_NOT_SUPPORT_HTTPS;
  }
  connector_ = std::make_unique<Connector>(host, port, timeout,
                                           [this](uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address) {
                                             OnConnected(status, std::move(tcp), std::move(address), false);
                                           });
  if (const uint32_t error = connector_->Start()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_start_connect, _start_dns failed.");
    return error;
  }
  return 0;
}

void Connection::OnConnected(uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address, bool through_proxy) {
  if (status == 0 && !tcp) {
    if (!through_proxy)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_direct_connect_result, socket is NULL, status=%d", static_cast<int>(status));
    status = KIV_HTTP_ERROR_CODE_FAIL_CONNECT;
  } else if (status != 0) {
    if (through_proxy) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                   proxy->type == KIV_HTTP_PROXY_HTTP ? "_http_proxy_connect_result, failed, result=%d"
                                                      : "_sock5_proxy_connect_result, failed, result=%d",
                   static_cast<int>(status));
    } else {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_direct_connect_result, failed, status=%d", static_cast<int>(status));
      // Memory that ran out is said as such, with or without a proxy.
      if (status != KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY) status = KIV_HTTP_ERROR_CODE_FAIL_CONNECT;
    }
  } else {
    peer_address = std::move(address);
    stream = std::make_unique<Stream>(std::move(tcp));
    if (tls) status = KIV_HTTP_ERROR_CODE_NOT_SUPPORT_HTTPS;
  }
  Result done = std::move(done_);
  KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "_notify_connection_result, id=%u, error_code=%d, callback=0x%p", id,
               static_cast<int>(status), done ? static_cast<const void*>(this) : nullptr);
  if (done) done(status);
}

// --- Pool ------------------------------------------------------------------------------------------------------------

ConnectionPool::Key ConnectionPool::MakeKey(bool tls, const std::string& host, uint16_t port,
                                            const std::optional<ProxyInfo>& proxy) {
  std::string lower = host;
  for (char& c : lower) c = ToLower(c);
  Key key{tls, port, lower, std::nullopt};
  if (proxy && proxy->type != KIV_HTTP_PROXY_NONE)
    std::get<3>(key) = std::make_tuple(proxy->type, proxy->host, proxy->port, proxy->user, proxy->password);
  return key;
}

bool ConnectionPool::Expired(const Entry& entry, uint64_t now) {
  // A connection on which the server said something since its last answer, even only that it closes, carries nothing.
  return now > entry.added + static_cast<uint64_t>(entry.connection->idle_time) || !entry.connection->stream ||
         !entry.connection->stream->IsOpen() || entry.connection->stream->HeardUnasked();
}

void ConnectionPool::Add(std::unique_ptr<Connection> connection) {
  if (connection->idle_time == 0) connection->idle_time = 10000;
  if (connection->host.empty() || connection->port == 0) return;
  auto& list = hosts_[MakeKey(connection->tls, connection->host, connection->port, connection->proxy)];
  list.push_front({std::move(connection), Now()});
}

std::unique_ptr<Connection> ConnectionPool::Take(bool tls, const std::string& host, uint16_t port,
                                                 const std::optional<ProxyInfo>& proxy) {
  Sweep();
  const auto found = hosts_.find(MakeKey(tls, host, port, proxy));
  const uint64_t now = Now();
  while (found != hosts_.end() && !found->second.empty()) {
    Entry entry = std::move(found->second.front());
    found->second.pop_front();
    const Connection& connection = *entry.connection;
    if (Expired(entry, now) || (connection.max_reuse != 0 && connection.max_reuse <= connection.reuse_count + 1))
      continue;
    ++entry.connection->reuse_count;
    ++hits_;
    return std::move(entry.connection);
  }
  ++misses_;
  return nullptr;
}

void ConnectionPool::Sweep() {
  const uint64_t now = Now();
  if (now < last_sweep_ + 30000) return;
  last_sweep_ = now;
  int closed = 0, seen = 0;
  for (auto& [key, list] : hosts_) {
    seen += static_cast<int>(list.size());
    closed += static_cast<int>(std::erase_if(list, [now](const Entry& entry) { return Expired(entry, now); }));
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_cleanup_timeout_connection, clean=%d, total=%d, cache-hit=%d/%d", closed, seen,
               hits_, hits_ + misses_);
}

}  // namespace Kiv::Http
