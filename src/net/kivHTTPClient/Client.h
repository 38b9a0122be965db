#pragma once

#include <http_parser.h>
#include <uv.h>
#include <zlib.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kiv/http.h"
#include "net/kivHTTPClient/Cookies.h"
#include "net/kivHTTPClient/HttpUtil.h"
#include "net/kivHTTPClient/SharedMutex.h"
#include "net/kivHTTPClient/TestHooks.h"
#include "platform/SocketProvider.h"

// What the client is made of. Everything here belongs to the loop thread, unless it says otherwise.
namespace Kiv::Http {

// --- Handles ---------------------------------------------------------------------------------------------------------

/// Owns one libuv handle, which is freed in its close callback. Its `data` names the object that handles its events,
/// and is cleared when it closes, so that a request still pending on it finds no one to report to.
template <class T>
class UvHandle {
 public:
  UvHandle() = default;
  explicit UvHandle(T* handle) : handle_(handle) {}
  UvHandle(UvHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UvHandle& operator=(UvHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~UvHandle() { reset(); }

  void reset() {
    if (!handle_) return;
    handle_->data = nullptr;
    uv_close(reinterpret_cast<uv_handle_t*>(std::exchange(handle_, nullptr)),
             [](uv_handle_t* closed) { delete reinterpret_cast<T*>(closed); });
  }
  T* get() const { return handle_; }
  T* operator->() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  T* handle_ = nullptr;
};

/// A new TCP handle on the loop, its socket bound to any address of the family; empty on failure, after logging.
UvHandle<uv_tcp_t> uv_client_tcp_init(uv_loop_t* loop, int family);
/// A TCP socket of the family on the system's base provider, passing by layered providers, or a plain one when the
/// client is told to use those; kNoSocket on failure, after logging.
Platform::NativeSocket _create_socket(int family);
Platform::NativeSocket CreateNonLSPSocket(int family, int type, int protocol);

/// One timer. The callback may destroy the timer.
class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() = default;

  bool Start(uint64_t milliseconds, std::function<void()> callback, uint64_t repeat = 0);
  void Stop();
  void Close() { handle_.reset(); }

  /// Why the last start failed, for the log: the libuv status, and whether it was the timer's set-up.
  int last_error = 0;
  bool init_failed = false;

 private:
  UvHandle<uv_timer_t> handle_;
  std::function<void()> callback_;
};

// --- Proxies ---------------------------------------------------------------------------------------------------------

struct ProxyInfo {
  uint32_t type = 0;
  std::string host;
  uint16_t port = 0;
  std::string user;
  std::string password;
  std::string domain;

  bool Usable() const { return (type == 1 || type == 2) && !host.empty() && port != 0; }
  auto Key() const { return std::tie(type, host, port, user, password); }
};

std::optional<ProxyInfo> CopyProxy(const KivHttpProxyInfo* proxy);

// --- Streams and connections -----------------------------------------------------------------------------------------

/// A connected TCP stream with one write and one read at a time, each with a time-out. Results are result codes.
class Stream {
 public:
  using WriteDone = std::function<void(uint32_t result)>;
  /// A count of 0 with result 0 is the end of the stream.
  using ReadDone = std::function<void(uint32_t result, size_t count)>;

  explicit Stream(UvHandle<uv_tcp_t> tcp);
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() = default;

  /// The bytes are copied only when the socket does not take them at once.
  uint32_t Write(std::string_view bytes, int32_t timeout, WriteDone done);
  uint32_t Read(char* buffer, size_t capacity, int32_t timeout, ReadDone done);
  /// Forgets the read that waits, whose `done` then never runs; what arrives stays in the socket for the next read.
  void AbandonRead();
  /// Starts the read only after `delay` milliseconds.
  uint32_t ReadLater(uint64_t delay, char* buffer, size_t capacity, int32_t timeout, ReadDone done);

  bool IsOpen() const { return static_cast<bool>(tcp_); }
  /// Whether the socket had something, bytes, an end or an error, while no read waited since the last one began. Once
  /// an answer is read to its end, that is what no request asked for.
  bool HeardUnasked() const { return unasked_; }
  UvHandle<uv_tcp_t> Release();

  /// The session that uses the stream, for the log.
  uint32_t log_id = 0;
  /// Whether it carries a proxy handshake, whose reads log as such.
  bool handshake = false;
  /// The libuv status of the last write or read start that failed, for the log.
  int last_error = 0;

 private:
  struct WriteRequest {
    uv_write_t request;
    std::string bytes;
  };
  static void OnWritten(uv_write_t* request, int status);
  static void OnRead(uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer);
  void FinishRead(uint32_t result, size_t count);

  UvHandle<uv_tcp_t> tcp_;
  Timer timer_;
  WriteDone write_done_;
  ReadDone read_done_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  /// Whether libuv reads the socket, which it goes on doing between reads.
  bool reading_ = false;
  bool unasked_ = false;
  /// Expires with the stream, for the report of a write that was sent at once.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

class Connector;
class ProxyHandshake;

/// A stream to the server of a URL, directly or through a tunnel, that may carry several requests in turn.
class Connection {
 public:
  using Result = std::function<void(uint32_t error)>;

  /// `logged_url` is the URL as the log may show it.
  Connection(const AnalyzedUrl& url, std::string logged_url, std::optional<ProxyInfo> proxy, int32_t connect_timeout);
  ~Connection();

  /// Resolves, connects and tunnels; `done` runs once, later, unless the connection is destroyed first.
  uint32_t Start(Result done);

  uint32_t id;
  std::string logged_url;
  std::string peer_address;
  std::string scheme;
  std::string host;
  uint16_t port;
  std::optional<ProxyInfo> proxy;
  bool tls;
  int32_t connect_timeout;
  int32_t idle_time = 0;
  int32_t max_reuse = 0;
  int32_t reuse_count = 0;
  std::unique_ptr<Stream> stream;

 private:
  void OnConnected(uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address, bool through_proxy);

  Result done_;
  std::unique_ptr<Connector> connector_;
  std::unique_ptr<ProxyHandshake> handshake_;
};

/// Connects to `host` and `port`, both families at once. `done` gets a status and, on success, the handle and the
/// numeric address, from a later loop turn, unless the connector is destroyed first.
class Connector {
 public:
  using Done = std::function<void(uint32_t status, UvHandle<uv_tcp_t> tcp, std::string address)>;

  Connector(std::string host, uint16_t port, int32_t timeout, Done done);
  ~Connector();
  uint32_t Start();

  /// What waits for the answer of a lookup of the host.
  struct Resolution;

 private:
  struct Attempt {
    UvHandle<uv_tcp_t> tcp;
    std::string address;
    bool pending = false;
  };
  /// Asks for the addresses of the host, which `OnResolved` gets later; false when that cannot begin.
  bool LookUp();
  /// Drops the answer of a lookup under way, which then reaches no one.
  void StopWaitingForLookup();
  void OnResolved(int status, const std::vector<const sockaddr*>& addresses);
  /// Starts one family's connect; false when no handle could be made for it.
  bool Connect(const sockaddr* address, int family);
  static void OnConnect(uv_connect_t* request, int status);
  void Finish(uint32_t status, Attempt* winner);

  std::string host_;
  uint16_t port_;
  int32_t timeout_;
  Done done_;
  std::shared_ptr<Resolution> resolution_;
  Attempt v4_, v6_;
  Timer timer_;
  uint64_t started_ = 0;
};

/// Idle keep-alive connections, by server and by the proxy that reaches it.
class ConnectionPool {
 public:
  void Add(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> Take(bool tls, const std::string& host, uint16_t port,
                                   const std::optional<ProxyInfo>& proxy);
  void Clear() { hosts_.clear(); }

 private:
  struct Entry {
    std::unique_ptr<Connection> connection;
    uint64_t added;
  };
  using Key = std::tuple<bool, uint16_t, std::string,
                         std::optional<std::tuple<uint32_t, std::string, uint16_t, std::string, std::string>>>;
  static Key MakeKey(bool tls, const std::string& host, uint16_t port, const std::optional<ProxyInfo>& proxy);
  static bool Expired(const Entry& entry, uint64_t now);
  void Sweep();

  std::map<Key, std::list<Entry>> hosts_;
  uint64_t last_sweep_ = 0;
  uint32_t hits_ = 0;
  uint32_t misses_ = 0;
};

// --- Requests and responses ------------------------------------------------------------------------------------------

struct FormItem {
  std::string name;
  std::optional<std::string> value;
  std::optional<std::string> file_path;
  std::optional<std::string> data;
  std::string file_name;
};

struct Request {
  int32_t method = 0;
  std::string url;
  std::optional<ProxyInfo> proxy;
  int32_t priority = KIV_HTTP_PRIORITY_NORMAL;
  bool no_pool = false;
  bool queue_at_tail = false;
  bool keep_alive_force = false;
  int32_t keep_alive_idle = 0;
  int32_t keep_alive_max = 0;
  bool redirect_body = false;
  uint32_t spare = 0;
  int32_t connect_timeout = 0;
  int32_t transfer_timeout = 0;
  int32_t session_timeout = 0;
  bool skip_cookie_store = false;
  bool identity_encoding = false;
  std::string if_none_match;
  std::optional<std::string> accept;
  std::string user_agent;
  std::string host;
  std::string cache_control;
  int32_t connection_mode = 0;
  int64_t range_start = 0;
  int64_t range_end = 0;
  int64_t if_modified_since = 0;
  std::string cookie;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string target_file;
  bool save_to_file = false;
  bool resume = false;
  bool body_for_any_status = false;
  std::string spare_text;
  std::string body;
  std::string upload_file;
  std::vector<FormItem> form;
  bool md5 = false;
};

/// A piece of the request on the wire: bytes, or a span of an open file.
struct Piece {
  /// What the piece is to the request, which names its failures in the log.
  enum class Role : uint8_t { kContent, kRequestHeader, kItemHeader, kItemTail };
  std::string bytes;
  uv_file file = -1;
  uint64_t size = 0;
  Role role = Role::kContent;
};

/// What one send writes, built on a worker thread.
struct Upload {
  Upload() = default;
  Upload(const Upload&) = delete;
  Upload& operator=(const Upload&) = delete;
  ~Upload();

  std::vector<Piece> pieces;
  size_t index = 0;
  uint64_t offset = 0;
  uint64_t sent = 0;
  uint64_t total = 0;
  std::string read_buffer;
  uv_fs_t read_request;
  std::vector<uv_file> files;
};

/// Throws std::bad_alloc where a test has made this allocation fail.
void Allocating(TestHooks::Allocation allocation);

struct Inflater {
  /// What one call of the decoder makes at most.
  static constexpr size_t kBlock = 131072;

  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() { Release(); }
  /// Decodes `data`, the next piece of a body of the encoding (1 gzip, 2 deflate), and gives `take` each block that
  /// comes out, as it comes. False when the body cannot be decoded, or when `take` refuses a block.
  bool Inflate(uint32_t encoding, const char* data, size_t length,
               const std::function<bool(const char* block, size_t size)>& take);
  void Release();

  z_stream stream{};
  std::unique_ptr<char[]> block;
  bool started = false;
  bool ended = false;
  bool first_call = true;
  /// The first byte of a body that came alone: whether a header begins the stream shows only with the second.
  char head[2] = {};
  size_t head_length = 0;

 private:
  bool Run(const char* data, size_t length, const std::function<bool(const char* block, size_t size)>& take);
};

struct Response {
  Response();
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ~Response();

  uint32_t status = 0;
  std::string reason;
  int32_t keep_alive = 0;
  int32_t keep_alive_timeout = 0;
  int32_t keep_alive_max = 0;
  uint64_t content_length = 0;
  bool has_content_length = false;
  std::string content_type;
  std::string content_disposition;
  std::string transfer_encoding;
  bool chunked = false;
  uint64_t range_start = 0;
  uint64_t range_end = 0;
  uint64_t range_total = 0;
  std::string location;
  std::string server;
  uint64_t reserved = 0;
  int64_t last_modified = 0;
  std::string etag;
  uint32_t encoding = 0;
  std::string set_cookies;
  std::vector<std::pair<std::string, std::string>> headers;

  /// Bytes read from the connection and not yet parsed.
  struct Received {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t filled = 0;
  };
  /// Reads land in `inbox` on the loop thread, while a job parses `parsed`; a job takes the inbox whole.
  Received inbox;
  Received parsed;
  /// What the inbox is made when it is next empty: larger each time reads have filled it.
  size_t next_capacity = 0;
  /// Loop thread: a read into the inbox waits; a job parses; the connection has ended, and a job has seen that; a read
  /// failed while a job ran, which counts once the job is done.
  bool reading = false;
  bool parsing = false;
  bool ended = false;
  bool end_parsed = false;
  uint32_t read_error = 0;
  /// The body bytes that the job's parse found in `parsed`, handed on from there rather than copied.
  std::vector<std::pair<const char*, size_t>> spans;
  uint64_t wire_bytes = 0;
  uint64_t decoded_bytes = 0;
  uint64_t handed_bytes = 0;
  HttpBuf pending;
  Md5 md5;
  uint8_t digest[16] = {};
  HttpBuf body;

  std::string final_path;
  std::string open_path;
  uv_file file = -1;
  uint64_t file_bytes = 0;
  bool written_in_place = false;
  /// The open file was made by this attempt, where there was none; and which file it is, whatever path leads to it.
  bool made_file = false;
  std::optional<std::pair<uint64_t, uint64_t>> identity;
  bool target_ready = false;
  bool started_download = false;
  /// Where the body starts in the resource, and where its first byte goes in the file.
  uint64_t body_base = 0;
  uint64_t file_base = 0;

  Inflater inflater;
  http_parser parser;
  bool parser_ready = false;
  bool paused = false;
  /// Bytes came after the end of the answer in the read that ended it.
  bool surplus = false;
  bool interim = false;
  int32_t parse_state = 0;
  int32_t header_state = 0;
  std::string header_name;
  std::string header_value;
  /// A failure found while parsing or writing, which ends the attempt.
  uint32_t job_error = 0;
  uint32_t result = 0;
  bool any_bytes = false;
};

}  // namespace Kiv::Http

// --- Workers ---------------------------------------------------------------------------------------------------------

namespace Kiv::Http {

/// A job for the event library's worker pool: `work` runs on a worker, then `after` on the loop thread with the pool's
/// status. The record may be used again from `after` on.
struct WorkJob {
  void (*work)(WorkJob* job) = nullptr;
  void (*after)(WorkJob* job, int status) = nullptr;
  void* data = nullptr;
};

/// What hands jobs to the pool, for one loop, from its start to its end. Loop thread only.
struct Workers;
Workers* StartWorkers(uv_loop_t* loop);
/// Once no job is under way any more.
void CloseWorkers(Workers* workers);
/// Once the loop has run out.
void FreeWorkers(Workers* workers);
bool QueueWork(Workers* workers, WorkJob* job);
/// On the running loop's workers; false when there is no loop, or the pool refused the job. Loop thread only.
bool QueueWork(WorkJob* job);

}  // namespace Kiv::Http

// --- Sessions --------------------------------------------------------------------------------------------------------

namespace Kiv::Http {
class TaskManager;
}

struct KivHttpSession {
  KivHttpSession(int32_t method, const char* url, void* user, KivHttpCompleteCallback on_complete);
  KivHttpSession(const KivHttpSession&) = delete;
  KivHttpSession& operator=(const KivHttpSession&) = delete;
  ~KivHttpSession();

  // Entry points on the loop thread.
  void Start();
  void OnCancelSignal();
  void RequestClose();
  void Accept();

  uint32_t id;
  Kiv::Http::Request request;

  int32_t effective_method = 0;
  std::string current_url;
  std::string previous_url;
  /// The server of the request's own URL, which what the caller meant for it goes to; set by the first header built.
  std::string first_host;
  uint16_t first_port = 0;
  /// The current URL in parts, as the attempt's connect found it.
  Kiv::Http::AnalyzedUrl current_parts;
  int32_t redirect_count = 0;
  int64_t asked_start = 0;
  int64_t asked_end = 0;

  std::unique_ptr<Kiv::Http::Response> response;
  std::unique_ptr<Kiv::Http::Connection> connection;
  bool connection_reused = false;
  void* user;
  int32_t retry_count = 0;
  int32_t result = -1;
  std::atomic<bool> cancel{false};
  std::atomic<bool> timed_out{false};
  /// Memory ran out in a step of the loop while a job was under way; the cancel that this set ends it so.
  bool out_of_memory_ = false;
  Kiv::Http::Timer session_timer;
  int32_t effective_priority = KIV_HTTP_PRIORITY_NORMAL;
  /// The answer's Content-Length as the loop thread last saw it, while workers may be filling the response.
  uint64_t announced_length = 0;
  uint64_t ticks[10] = {};

  // The task manager's hold on the session.
  Kiv::Http::TaskManager* task_manager = nullptr;
  bool queued = false;
  int task_list = -1;
  std::list<KivHttpSession*>::iterator task_position;

  std::atomic<bool> sent{false};
  /// Held by a setter of an option and by the send, so that an option set from another thread as the session is sent
  /// either counts or is refused.
  std::mutex options_mutex;
  /// Set on the loop thread once the answer can no longer change, before the completion callback; from then on it
  /// stays as it is until the session is freed, and any thread may read it.
  std::atomic<bool> answer_final{false};
  bool started = false;
  bool completed = false;
  bool close_requested = false;
  bool waiting_on_socket = false;
  uint32_t attempt = 0;

  KivHttpConnectingCallback on_connecting = nullptr;
  KivHttpConnectedCallback on_connected = nullptr;
  KivHttpUploadProgressCallback on_upload_progress = nullptr;
  KivHttpDownloadStartCallback on_download_start = nullptr;
  KivHttpDataCallback on_data = nullptr;
  KivHttpRedirectCallback on_redirect = nullptr;
  KivHttpCompleteCallback on_complete = nullptr;

  enum Tick {
    kCreated,
    kSent,
    kQueued,
    kStarted,
    kConnectStart,
    kConnectEnd,
    kSendStart,
    kSendEnd,
    kRecvStart,
    kRecvEnd
  };

  /// Whether the calling thread may read the answer, its records and the current URL: once the answer is final, in a
  /// job of the session (where its callbacks run), or on the loop thread between the session's jobs. Any thread.
  bool MayReadAnswer() const;
  bool CheckCancel();
  /// Ends the session with OUT_OF_MEMORY after a step of the loop ran out of memory: its file is removed as after any
  /// other failure, or, while a job of it is under way, once that job is back. Loop thread only.
  void EndOutOfMemory();
  /// Runs `step` at the next loop turn, or at once after logging `failure` (with the session id) when it cannot wait.
  void Defer(std::function<void(KivHttpSession*)> step, const char* failure = nullptr);
  /// Runs `step` at the next loop turn; false when it cannot wait.
  bool TryDefer(std::function<void(KivHttpSession*)> step);
  /// Runs a step of `session` on the loop thread; one that runs out of memory ends the session so.
  static void RunStep(const std::function<void(KivHttpSession*)>& step, KivHttpSession* session);
  /// Runs `job` on the worker pool and `after` back on the loop thread; both at once on the loop thread when `at_once`,
  /// for a job that neither blocks nor calls the caller.
  bool Work(std::function<void()> job, std::function<void(int status)> after, bool at_once = false);
  /// The code that ends a session whose job's `after` was given a failed `status`.
  static uint32_t JobFailure(int status);
  /// The completion's log lines.
  void LogResult(uint32_t code) const;
  /// Whether sending reaches no file, and receiving neither a file nor a callback of the caller's.
  bool SendsWithoutFiles() const;
  bool ReceivesIntoMemory() const;
  void StartConnect();
  void Connect();
  void OnConnectResult(uint32_t error);
  void Send();
  void SendPieces();
  void SendData(const char* data, size_t length);
  void OnSendResult(uint32_t error);
  void StartReceive();
  /// `again` for each read after the first of a response, which names a failure to start differently.
  void ReadMore(bool again = false);
  void OnRead(uint32_t error, size_t count);
  /// Hands what has been read to a job; reading goes on beside it once the body is under way.
  void StartParse();
  /// Forgets a read that waits for more of an answer that is done.
  void StopReading();
  void AfterParse(int status);
  void FinishCheck();
  void FinishResponse(uint32_t result);
  void OnReceiveResult(uint32_t error);
  void ApplyStatusRules();
  void RestartAtLocation();
  void Retry(uint32_t error);
  void Complete(uint32_t result);
  void AfterComplete();

  // On worker threads.
  uint32_t BuildUpload();
  bool BuildHeader(Kiv::Http::Upload& upload, std::string& header);
  void ParseAndWrite(const char* data, size_t count, bool at_end);
  uint32_t WriteBody(bool flush);
  uint32_t InitDownloadTarget();

  uint32_t StoreHeader();
  struct CreatedFile {
    std::string path;
    uv_file file = -1;
    /// Why the file could not be made at `path`; 0 with no path when every name tried was taken.
    int error = 0;
  };
  /// Makes a new file for a download beside `name`, under a name with two numbers in it; in the download folder, at
  /// `name` itself when that is free.
  CreatedFile CreateFileBeside(const std::string& name, bool in_download_folder);
  /// Puts the file of an answer that has ended where it belongs: renamed onto its final path after a success, else
  /// removed; then reports `result`.
  void PlaceFile(uint32_t result);
  /// Ends a failed attempt without its file, unless the file was written in place, and then reports `result`.
  void RemoveOpenFile(uint32_t result);

  std::unique_ptr<Kiv::Http::Upload> upload_;
  uint32_t job_result_ = 0;
  /// What the queued job's own run gave its `after`: 0, or that memory ran out.
  int job_status_ = 0;
  bool fs_pending_ = false;
  /// The answer's file is in its place, renamed onto its target: a cancel comes too late to undo that, and the session
  /// goes on to its end, which a saved body always is.
  bool file_placed_ = false;
  /// A resume that the server could not satisfy is asked again whole, and that answer replaces the target only once it
  /// is complete, as any whole download does: a retry that fails leaves the file as it was.
  bool resume_refused_ = false;
  bool live_ = false;
  Kiv::Http::WorkJob work_;
  std::function<void()> job_;
  std::function<void(int)> after_job_;
  bool job_pending_ = false;
  uv_fs_t file_request_;
};

namespace Kiv::Http {

// --- The loop thread -------------------------------------------------------------------------------------------------

bool run_event_loop();
void stop_event_loop();
/// Runs `function` on the loop thread, from any thread. False when the loop does not run.
bool async_run_safe(std::function<void()> function, bool only_while_accepting = false);
/// Runs `function` once the callback that calls this has returned, in the same turn of the loop, after the steps
/// deferred before it. Loop thread only.
bool async_run(std::function<void()> function);
uv_loop_t* get_uv_loop();
bool is_loop_thread();
/// A number that names the running loop, different for each start of the client; 0 off the loop thread.
uint64_t LoopSerial();
/// Whether the loop runs and is not stopping, so that it will still take sessions.
bool AcceptsSessions();

/// Sessions that were sent and whose completion has not yet run out. Loop thread only.
void SessionAccepted(KivHttpSession* session);
void SessionFinished(KivHttpSession* session);

/// What lives exactly as long as the loop thread.
struct ClientModules {
  Stats stats;
  ConnectionPool pool;
  CookieStore cookies;
  /// The base provider's catalog record for IPv4 and IPv6 TCP sockets, each looked up once; null when that failed.
  std::optional<std::shared_ptr<const Platform::ProviderRecord>> base_providers[2];
};
ClientModules& Modules();

/// The settings of the running client, behind their read-write lock.
struct OptionStore {
  SharedMutex mutex;
  std::optional<std::string> download_folder;
  std::optional<ProxyInfo> default_proxy;
  bool use_third_lsp = false;
};
/// Null while the client does not run. Any thread; the caller holds the store's own lock for what it reads.
std::shared_ptr<OptionStore> Options();

/// The sessions that exist, by id, so that a late signal finds out whether its session is still there. Any thread.
void RegisterSession(KivHttpSession* session);
/// Frees a session when no loop runs, once the last loop has let go of its queue.
void DeleteWithoutLoop(KivHttpSession* session);
void UnregisterSession(KivHttpSession* session);
KivHttpSession* FindSession(uint32_t id);

extern std::atomic<uint32_t> max_running_setting;
extern std::atomic<uint32_t> default_keep_alive_reuse;

// --- The task manager ------------------------------------------------------------------------------------------------

class TaskManager {
 public:
  TaskManager();
  bool Start();
  /// False when the manager no longer takes sessions.
  bool Add(KivHttpSession* session);
  void OnComplete(KivHttpSession* session);
  /// Cancels everything; sessions completing from now on only leave.
  void Stop();
  void Schedule();

 private:
  enum { kHigh, kNormal, kLow, kRunning };
  void Tick();
  void RunKind(int kind);
  void StartSession(KivHttpSession* session, int kind);
  bool Idle() const;

  int32_t max_running_;
  std::list<KivHttpSession*> lists_[8];
  bool started_ = false;
  bool stopping_ = false;
  uint64_t stop_began_ = 0;
  Timer timer_;
};

/// The default task manager, or null when it failed to start or has been stopped.
TaskManager* DefaultTaskManager();

}  // namespace Kiv::Http
