/*
 * Wraps the kivHTTP session interface in a client object that sends one request at a time. Setters
 * gather options, a send moves them into a reference-counted HttpData record and opens a session
 * on it, and the session's callbacks carry events from a worker to the sink on the UI thread. The
 * record is shared by the client, the pending completion and posted tasks, so each may finish
 * after the others have let go. Most getters answer only once the record is marked completed.
 * Cancel cuts the record off from its client, and every new send begins with it.
 */
#include "net/request/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

#include "foundation/ThreadSyncHelper.h"
#include "net/kivHTTPClient/Stopping.h"

namespace Kiv {
namespace {

using HttpClientInternal::HttpData;

// Reads exactly 16 bytes. All zeros stands for "no digest" both in what is expected and in what a
// session reports.
bool IsAllZero(const uint8_t* md5) {
  return std::all_of(md5, md5 + 16, [](uint8_t byte) { return byte == 0; });
}

// What a body kept in memory reserves at most before its bytes arrive.
constexpr uint64_t kMaxReserved = 16 * 1024 * 1024;

// The steady clock does not jump when the system time is set, so differences between two readings
// can be relied on.
uint64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Gives 0 when the query fills in nothing.
uint32_t GetStatus(KivHttpSession* session) {
  uint32_t status = 0;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_STATUS_CODE, &status);
  return status;
}

// Exact codes are compared before the flag bits, so a cancel or time-out keeps its own result
// whatever flags its code carries. The HTTP status matters only when the server returned an error:
// 404 becomes kHttpNotFound, while 500 falls through to kHttpOtherFailure.
uint32_t MapDownloadResult(const HttpData& data) {
  const uint32_t error = data.error;
  switch (error) {
    case KIV_HTTP_ERROR_CODE_OK:
      return kHttpSuccess;
    case KIV_HTTP_ERROR_CODE_NOT_MODIFIED:
      return kHttpNotModified;
    case KIV_HTTP_ERROR_CODE_CANCEL:
      return kHttpCancelled;
    case KIV_HTTP_ERROR_CODE_SESSION_TIMEOUT:
      return kHttpSessionTimeout;
  }
  if (error & KIV_HTTP_ERROR_CODE_NETWORK_FLAG) return kHttpNetworkFailure;
  if (error & KIV_HTTP_ERROR_CODE_FILE_SYSTEM_FLAG) return kHttpFileSystemFailure;
  if (error != KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR) return kHttpOtherFailure;
  switch (GetStatus(data.session)) {
    case 401:
    case 402:
      return kHttpUnauthorized;
    case 404:
      return kHttpNotFound;
    case 503:
      return kHttpUnavailable;
    default:
      return kHttpOtherFailure;
  }
}

void DeleteFile(const char* path) {
  std::error_code ignored;
  // Through char8_t the path is taken as UTF-8 on every platform, not in the system's code page.
  // The error code keeps a failed removal from throwing.
  std::filesystem::remove(std::filesystem::path(reinterpret_cast<const char8_t*>(path)), ignored);
}

// 0, or kHttpMd5Mismatch after deleting what was downloaded.
uint32_t DoPostDownloadWorks(const HttpData& data) {
  uint8_t md5[16] = {};
  kivHTTPQueryInfo(data.session, KIV_HTTP_INFO_MD5, md5);
  const auto& expected = data.options->expected_md5;
  // An expected digest of zeros accepts every download. With a real one, a session that reports no
  // digest leaves zeros in md5 and so counts as a mismatch.
  if (IsAllZero(expected.data()) || std::equal(expected.begin(), expected.end(), md5)) return kHttpSuccess;
  if (!data.keep_in_memory) {
    const char* path = nullptr;
    kivHTTPQueryInfo(data.session, KIV_HTTP_INFO_FILE_PATH, &path);
    if (path && *path) DeleteFile(path);
  }
  return kHttpMd5Mismatch;
}

// A notification goes on only while the request is still its client's.
bool IsListening(const HttpData& data, uint32_t bit) {
  // This first test spares the work of copying and posting. Cancel may still come right after it,
  // so SendToSink tests again on the UI thread.
  return (data.notify_mask & bit) && data.sink && data.owner.load() && !data.HasState(HttpData::kCancelled);
}

// Runs `forward` with the request's sink on the UI thread, and waits for it until the client begins to stop: the
// thread that stops the client, often the UI thread itself, waits for this worker. `forward` owns what it passes on.
void SendToSink(HttpData& data, std::function<void(IKivHttpClientSink&, HttpClient*)> forward) {
  // Shared between the waiting worker and the posted task, because the worker may give up and
  // leave before the task has run.
  struct Call {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  const auto call = std::make_shared<Call>();
  // The wake takes the mutex before it notifies, so it cannot slip in between the waiter's test
  // and its sleep. The plain reference to the call is enough, since the watch is destroyed before
  // `call` is and its destructor waits for a wake under way.
  const Http::StopWatch stopping([&call = *call] {
    const std::lock_guard lock(call.mutex);
    call.ran.notify_all();
  });
  // On a client that is already stopping the wake would not run, so nothing is posted.
  if (stopping.Stopping()) return;
  const bool posted = PostToUiThread([held = RefPtr<HttpData>(&data), forward = std::move(forward), call] {
    HttpClient* const owner = held->owner.load();
    // Read at the moment of delivery: the client may have cancelled, or been destroyed, while the
    // task was queued. The held reference keeps the record itself alive.
    if (owner && !held->HasState(HttpData::kCancelled) && held->sink) forward(*held->sink, owner);
    // Reached also when the notification was dropped, since otherwise the worker would sleep until
    // the client stops.
    const std::lock_guard lock(call->mutex);
    call->done = true;
    call->ran.notify_all();
  });
  if (!posted) return;
  // Must stay declared after the watch, so that it unlocks first. The watch's destructor may wait
  // for a wake that needs this mutex.
  std::unique_lock lock(call->mutex);
  call->ran.wait(lock, [&] { return call->done || stopping.Stopping(); });
}

// Callbacks copy their strings because the posted task can run after the callback has returned,
// when a stop ended the wait. Null becomes an empty string.
std::string Copy(const char* text) { return text ? text : ""; }

// `user` is the record that was given to kivHTTPOpen, here and in the callbacks below.
void OnConnecting(KivHttpSession*, void* user, const char* url) {
  auto& data = *static_cast<HttpData*>(user);
  if (!IsListening(data, HttpClient::kNotifyConnecting)) return;
  SendToSink(data,
             [url = Copy(url)](IKivHttpClientSink& sink, HttpClient* owner) { sink.OnConnecting(owner, url.c_str()); });
}

void OnConnected(KivHttpSession*, void* user, const char* peer) {
  auto& data = *static_cast<HttpData*>(user);
  if (!IsListening(data, HttpClient::kNotifyConnected)) return;
  SendToSink(data, [peer = Copy(peer)](IKivHttpClientSink& sink, HttpClient* owner) {
    sink.OnConnected(owner, peer.c_str());
  });
}

void OnDownloadStart(KivHttpSession*, void* user, const char* url, uint64_t start, uint64_t end, uint64_t length) {
  auto& data = *static_cast<HttpData*>(user);
  if (!IsListening(data, HttpClient::kNotifyDownloadStart)) return;
  SendToSink(data, [url = Copy(url), start, end, length](IKivHttpClientSink& sink, HttpClient* owner) {
    sink.OnDownloadStart(owner, url.c_str(), start, end, length);
  });
}

void OnRedirect(KivHttpSession*, void* user, const char* location, const char* url) {
  auto& data = *static_cast<HttpData*>(user);
  // What a redirect carried is not the body.
  data.body.clear();
  if (!IsListening(data, HttpClient::kNotifyRedirect)) return;
  SendToSink(data, [to = Copy(location), from = Copy(url)](IKivHttpClientSink& sink, HttpClient* owner) {
    sink.OnRedirect(owner, to.c_str(), from.c_str());
  });
}

// Serves the kept body and three notifications, in this order: the direct one on the calling
// thread, then data and progress on the UI thread. Because SendToSink waits, a slow sink holds
// back this worker.
void OnData(KivHttpSession* session, void* user, uint64_t offset, const char* bytes, int32_t length) {
  auto& data = *static_cast<HttpData*>(user);
  if (data.keep_in_memory && length > 0) {
    // Reserves once, at the first piece: a claimed length of 50 MB reserves 16 MB, one of 5 MB
    // reserves 5 MB, and an unknown length 128 KB.
    if (data.body.empty()) {
      uint64_t content_length = 0;
      kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_LENGTH, &content_length);
      // The length is only what the server claims: beyond kMaxReserved the body grows as it really arrives.
      data.body.reserve(content_length ? std::min(content_length, kMaxReserved) : 128 * 1024);
    }
    data.body.insert(data.body.end(), bytes, bytes + length);
  }
  if (IsListening(data, HttpClient::kNotifyDataDirect)) {
    // The owner is loaded again because a Cancel on another thread can clear it after the test
    // above.
    if (HttpClient* owner = data.owner.load()) data.sink->OnDataDirect(owner, offset, bytes, length);
  }
  if (IsListening(data, HttpClient::kNotifyData)) {
    SendToSink(data,
               [offset, chunk = std::string(bytes, std::max(length, 0))](IKivHttpClientSink& sink, HttpClient* owner) {
                 // The chunk is the task's own copy, so it stays valid whatever happens to the
                 // session's buffer.
                 sink.OnData(owner, offset, chunk.data(), int32_t(chunk.size()));
               });
  }
  // The first piece always reports.
  const uint64_t now = NowMilliseconds();
  // A tick of 0 means that nothing was reported yet. For pieces at 0, 400 and 1100 ms the first
  // and third report, so the last report can fall short of the total; the end is told by
  // OnComplete.
  if (IsListening(data, HttpClient::kNotifyProgress) &&
      (data.last_progress_tick == 0 || now - data.last_progress_tick >= 1000)) {
    data.last_progress_tick = now;
    uint64_t total = 0;
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_LENGTH, &total);
    // A piece of 1024 bytes at offset 4096 reports 5120 received. The total stays 0 when no length
    // is known.
    SendToSink(data, [received = offset + std::max(length, 0), total](IKivHttpClientSink& sink, HttpClient* owner) {
      sink.OnProgress(owner, received, total);
    });
  }
}

void OnDownloadComplete(KivHttpSession*, void* user, KivHttpResult error) {
  // The reference that the send took for the client is this one's now.
  auto held = RefPtr<HttpData>::Adopt(static_cast<HttpData*>(user));
  HttpData& data = *held;
  data.error = error;
  uint32_t result = MapDownloadResult(data);
  // Only a full success is checked against the digest; "not modified" passes as it is.
  if (result == kHttpSuccess) result = DoPostDownloadWorks(data);
  // Stored before the completed bit is set, since getters read the result once they see that bit.
  data.result = result;

  // Without a sink SendHttpRequest is blocked on the semaphore. The state is set first, so the
  // getters work as soon as it returns.
  if (!data.sink) {
    data.state.fetch_and(~uint32_t(HttpData::kRunning));
    data.state.fetch_or(HttpData::kCompleted);
    data.semaphore->release();
    return;
  }
  // Also when the UI thread cannot take it: the record is then released here.
  PostToUiThread([held = std::move(held)] {
    HttpData& data = *held;
    // The state changes on the UI thread, together with the call to the sink, so code there does
    // not find the request completed halfway through its own work.
    data.state.fetch_and(~uint32_t(HttpData::kRunning));
    data.state.fetch_or(HttpData::kCompleted);
    HttpClient* const owner = data.owner.load();
    // A cancelled request ends without OnComplete.
    if (!owner || data.HasState(HttpData::kCancelled)) return;
    // The sink may send the client's next request, and with it release this one.
    const RefPtr<IKivHttpClientSink> sink = data.sink;
    sink->OnComplete(owner, data.result);
  });
}

// Start-ups not yet matched by a shutdown.
std::atomic<int32_t> user_count = 0;

}  // namespace

// Runs when the last reference goes, so the session stays open for the getters as long as a client
// or a posted task holds the record. It is null when opening failed.
HttpClientInternal::HttpData::~HttpData() {
  if (session) kivHTTPClose(session);
}

// Clears the record's owner, so tasks still queued for the UI thread do not reach the destroyed
// client.
HttpClient::~HttpClient() { Cancel(); }

// Made on first use and moved away by each send, so these settings hold for one request. The user
// agent and the notification mask belong to the client and stay.
HttpClientInternal::HttpOptions& HttpClient::Options() {
  if (!options_) options_ = std::make_unique<HttpOptions>();
  return *options_;
}

uint32_t HttpClient::Get(const char* url, uint64_t if_modified_since, IKivHttpClientSink* sink) {
  return SendHttpRequest({.url = url, .if_modified_since = if_modified_since}, sink);
}

// A null or empty path still saves to a file, but under a path chosen by the session, which
// GetLocalPath tells after completion.
uint32_t HttpClient::GetToFile(const char* url, uint64_t if_modified_since, const char* path,
                               IKivHttpClientSink* sink) {
  return SendHttpRequest({.url = url, .if_modified_since = if_modified_since, .save_to_file = true, .path = path},
                         sink);
}

uint32_t HttpClient::Post(const char* url, const void* body, int32_t length, IKivHttpClientSink* sink) {
  return SendHttpRequest({.is_post = true, .url = url, .body = body, .body_length = length}, sink);
}

uint32_t HttpClient::PostToFile(const char* url, const void* body, int32_t length, const char* path,
                                IKivHttpClientSink* sink) {
  return SendHttpRequest(
      {.is_post = true, .url = url, .save_to_file = true, .path = path, .body = body, .body_length = length}, sink);
}

uint32_t HttpClient::PostFile(const char* url, const char* upload_path, IKivHttpClientSink* sink) {
  return SendHttpRequest({.is_post = true, .url = url, .upload_path = upload_path}, sink);
}

// Carries neither body nor upload path, so ApplyOptions sends what the AddForm methods gathered.
uint32_t HttpClient::PostForm(const char* url, IKivHttpClientSink* sink) {
  return SendHttpRequest({.is_post = true, .url = url}, sink);
}

// With a sink it returns the send's own code at once, and the outcome follows through OnComplete.
// Without one it blocks until the end and returns the mapped kHttp result; a request that could
// not be sent gives a KIV_HTTP_ERROR_CODE value either way.
uint32_t HttpClient::SendHttpRequest(const Request& request, IKivHttpClientSink* sink) {
  // Comes before the URL is checked, so even a call with an empty URL ends the previous request.
  // The gathered options survive such a call.
  Cancel();
  if (!request.url || !*request.url) return KIV_HTTP_ERROR_CODE_INVALID_ARG;

  auto data = RefPtr<HttpData>::Adopt(new HttpData);
  data->owner = this;
  data->sink = sink;
  if (!sink) data->semaphore = std::make_unique<std::binary_semaphore>(0);
  data->url = request.url;
  data->options = options_ ? std::move(options_) : std::make_unique<HttpOptions>();

  // One reference for the client, which its completion gives back.
  data->AddRef();
  data->session = kivHTTPOpen(request.is_post ? KIV_HTTP_METHOD_POST : KIV_HTTP_METHOD_GET, request.url, nullptr,
                              data.get(), OnDownloadComplete);
  uint32_t result = KIV_HTTP_ERROR_CODE_FAIL_OTHER;
  if (data->session) {
    ApplyOptions(*data, request);
    // Before the send, since the completion may come before it returns.
    data->state = HttpData::kRunning;
    result = kivHTTPSendRequest(data->session);
  }
  if (result != KIV_HTTP_ERROR_CODE_OK) {
    // No completion will take over the client's reference, so it is given back here. The session
    // closes as `data` goes out of scope.
    data->Release();
    return result;
  }
  if (!sink) {
    data->semaphore->acquire();
    result = data->result;
  }
  // Only now can the getters and Cancel reach the request; a request without a sink has already
  // ended by then.
  current_ = std::move(data);
  return result;
}

void HttpClient::ApplyOptions(HttpData& data, const Request& request) const {
  KivHttpSession* const session = data.session;
  const HttpOptions& options = *data.options;
  if (notify_mask_) {
    // The record gets its own copy, so changing the client's mask later does not affect a request
    // under way.
    data.notify_mask = notify_mask_;
    if (notify_mask_ & kNotifyConnecting) {
      // The arguments of kivHTTPSetOption vary with the option, so the casts here and below fix
      // the type that is passed.
      kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_CONNECTING, KivHttpConnectingCallback(OnConnecting));
    }
    if (notify_mask_ & kNotifyConnected) {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_CONNECTED, KivHttpConnectedCallback(OnConnected));
    }
    if (notify_mask_ & kNotifyDownloadStart) {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_DOWNLOAD_START, KivHttpDownloadStartCallback(OnDownloadStart));
    }
    if (notify_mask_ & kNotifyRedirect) {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_REDIRECT, KivHttpRedirectCallback(OnRedirect));
    }
    // One callback serves all three bits. When none is set the record's body stays empty, and
    // GetBody asks the session for it.
    if (notify_mask_ & (kNotifyData | kNotifyDataDirect | kNotifyProgress)) {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_DATA, KivHttpDataCallback(OnData));
    }
  }
  if (request.if_modified_since) {
    kivHTTPSetOption(session, KIV_HTTP_OPTION_IF_MODIFIED_SINCE, int64_t(request.if_modified_since));
  }
  if (!request.save_to_file) {
    data.keep_in_memory = true;
  } else if (!request.path || !*request.path) {
    kivHTTPSetOption(session, KIV_HTTP_OPTION_SAVE_TO_FILE, 1);
  } else {
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, request.path);
  }

  // The first source present wins: a raw body, then a file to upload, then the form parts. A body
  // with a length of 0 counts as absent.
  if (request.body && request.body_length >= 1) {
    kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, request.body, request.body_length);
  } else if (request.upload_path && *request.upload_path) {
    kivHTTPSetOption(session, KIV_HTTP_OPTION_UPLOAD_FILE, request.upload_path);
  } else {
    for (const auto& [name, value] : options.form_fields) {
      // The value goes in as an argument to "%s", so percent signs in it are sent as they stand:
      // "50%d" stays "50%d". Header values below are passed the same way.
      kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_FIELD, name.c_str(), "%s", value.c_str());
    }
    for (const HttpOptions::FormFile& file : options.form_files) {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_FILE, file.name.c_str(), file.path.c_str(),
                       file.file_name.c_str());
    }
    for (const HttpOptions::FormData& part : options.form_data) {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_DATA, part.name.c_str(),
                       part.data.empty() ? nullptr : part.data.data(), int32_t(part.data.size()),
                       part.file_name.c_str());
    }
  }

  if (!user_agent_.empty()) kivHTTPSetOption(session, KIV_HTTP_OPTION_USER_AGENT, user_agent_.c_str());
  if (options.skip_cookie_store) kivHTTPSetOption(session, KIV_HTTP_OPTION_SKIP_COOKIE_STORE, 1);
  // A time-out of 0 sets no option and leaves the session's own default.
  if (options.timeout) kivHTTPSetOption(session, KIV_HTTP_OPTION_SESSION_TIMEOUT, int32_t(options.timeout));
  if (!options.cookie.empty()) kivHTTPSetOption(session, KIV_HTTP_OPTION_COOKIE, options.cookie.c_str());
  if (options.verify_md5) kivHTTPSetOption(session, KIV_HTTP_OPTION_MD5, 1);
  for (const auto& [name, value] : options.headers) {
    kivHTTPSetOption(session, KIV_HTTP_OPTION_HEADER, name.c_str(), "%s", value.c_str());
  }
}

// Also lets go of a request that has ended, after which the getters have no result. The owner is
// cleared before the session is told, so notifications already queued find nobody to call. A
// request still under way keeps its record through the reference that its completion gives back.
void HttpClient::Cancel() {
  if (!current_) return;
  const RefPtr<HttpData> data = std::move(current_);
  data->owner = nullptr;
  data->error = KIV_HTTP_ERROR_CODE_CANCEL;
  data->result = kHttpCancelled;
  data->state |= HttpData::kCancelled;
  kivHTTPCancelRequest(data->session);
}

void HttpClient::SetCookie(const char* text) { Options().cookie = text ? text : ""; }

void HttpClient::SetTimeout(uint32_t milliseconds) { Options().timeout = milliseconds; }

// A header without a name is ignored, and a null value is sent as empty. Adding the same name
// twice keeps both entries.
void HttpClient::AddHeader(const char* name, const char* value) {
  if (name && *name) Options().headers.emplace_back(name, value ? value : "");
}

void HttpClient::AddFormField(const char* name, const char* value) {
  if (name && *name) Options().form_fields.emplace_back(name, value ? value : "");
}

void HttpClient::AddFormFile(const char* name, const char* path, const char* file_name) {
  if (name && *name) Options().form_files.push_back({name, path ? path : "", file_name ? file_name : ""});
}

// The bytes are copied, so the caller's buffer may go after the call. Null data or a length below
// 1 still adds a part, with no content.
void HttpClient::AddFormData(const char* name, const void* data, int32_t length, const char* file_name) {
  if (!name || !*name) return;
  HttpOptions::FormData part{name, file_name ? file_name : "", {}};
  if (data && length > 0) part.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
  Options().form_data.push_back(std::move(part));
}

void HttpClient::SetSkipCookieStore(bool skip) { Options().skip_cookie_store = skip; }

void HttpClient::SetVerifyMd5(bool verify) { Options().verify_md5 = verify; }

// Turns on the digest as well, since without a computed one the comparison after the download
// would fail.
void HttpClient::SetExpectedMd5(const uint8_t (&md5)[16]) {
  std::copy(md5, md5 + 16, Options().expected_md5.begin());
  Options().verify_md5 = true;
}

void HttpClient::SetUserAgent(const char* text) { user_agent_ = text ? text : ""; }

// The gate for most getters: null while a request runs, after Cancel and before the first send.
// The pointer is borrowed from current_ and must not be kept across a new send or a Cancel.
HttpData* HttpClient::Completed() const {
  return current_ && current_->HasState(HttpData::kCompleted) ? current_.get() : nullptr;
}

uint32_t HttpClient::GetStatusCode() const {
  const HttpData* data = Completed();
  return data ? GetStatus(data->session) : 0;
}

bool HttpClient::GetHeader(const char* name, std::string& value, bool trim) const {
  value.clear();
  const HttpData* data = Completed();
  if (!name || !*name || !data) return false;
  int32_t size = 0;
  // Asked twice: without a buffer for the size, then with one of that size.
  kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_HEADER, name, nullptr, &size);
  if (size <= 0) return false;
  std::string buffer(size, '\0');
  if (kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_HEADER, name, buffer.data(), &size) != KIV_HTTP_ERROR_CODE_OK) {
    return false;
  }
  // Cuts at the first zero byte, as the reported size may count the terminator.
  buffer.resize(std::strlen(buffer.c_str()));
  if (trim) {
    // Strips spaces only, not tabs: "  no-cache " gives first = 2 and last = 9, so 8 characters
    // remain. A value of nothing but spaces becomes empty and still counts as found.
    const size_t first = buffer.find_first_not_of(' ');
    buffer = first == std::string::npos ? "" : buffer.substr(first, buffer.find_last_not_of(' ') - first + 1);
  }
  value = std::move(buffer);
  return true;
}

namespace {

// Numbers are read as the C library of 32-bit Windows reads them, on every platform: a number beyond the range gives
// its nearest end instead of wrapping.
uint32_t ReadUnsigned32(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // The sign is taken off here because strtoull would negate in 64 bits, and the range test would
  // then take "-5" for a huge number. This way it gives 4294967291, while "5000000000" gives
  // 4294967295.
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Without this test strtoull would accept more spaces or a second sign, as in "+-3", which gives
  // 0 here.
  if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // mistaken for one of its own.
  errno = 0;
  const unsigned long long magnitude = std::strtoull(text, nullptr, 10);
  if (errno == ERANGE || magnitude > UINT32_MAX) return UINT32_MAX;
  const auto value = uint32_t(magnitude);
  return negative ? uint32_t(0u - value) : value;
}

// strtoll already stops at the 64-bit ends, and the clamp narrows that to 32 bits: "3000000000"
// gives 2147483647.
int32_t ReadSigned32(const char* text) {
  return int32_t(std::clamp<long long>(std::strtoll(text, nullptr, 10), INT32_MIN, INT32_MAX));
}

}  // namespace

// True means that the header is there, not that it holds a number: "abc" gives 0. When it is
// missing, `value` is left untouched.
bool HttpClient::GetHeaderInt(const char* name, uint32_t& value) const {
  std::string text;
  if (!GetHeader(name, text, true)) return false;
  value = ReadUnsigned32(text.c_str());
  return true;
}

bool HttpClient::GetLocalPath(std::string& path) const {
  path.clear();
  const HttpData* data = Completed();
  const char* text = nullptr;
  if (data) kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_FILE_PATH, &text);
  if (!text || !*text) return false;
  path = text;
  return true;
}

// The pointer refers to memory of the record or its session, so it is good only until the next
// send, Cancel or the client's destruction. A download saved to a file has no body here.
bool HttpClient::GetBody(const char*& body, int32_t& length) const {
  body = nullptr;
  length = 0;
  const HttpData* data = Completed();
  if (!data || !data->keep_in_memory) return false;
  if (!data->body.empty()) {
    body = data->body.data();
    length = int32_t(data->body.size());
    return true;
  }
  return kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_BODY, &body, &length) == KIV_HTTP_ERROR_CODE_OK;
}

std::string HttpClient::GetUrl() const {
  const HttpData* data = Completed();
  const char* url = nullptr;
  if (data) kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_EFFECTIVE_URL, &url);
  return url ? url : "";
}

// Gives 0 when the header or the directive is missing. "public, Max-Age=600" is lowered first and
// gives 600; "s-maxage=" does not match, as it lacks the second hyphen.
int64_t HttpClient::ParseMaxAge() const {
  std::string text;
  if (!GetHeader("Cache-Control", text, true)) return 0;
  // Taking each character as unsigned keeps bytes above 127 from reaching tolower as negative
  // values, for which it is undefined.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const size_t found = text.find("max-age=");
  if (found == std::string::npos) return 0;
  return ReadSigned32(text.c_str() + found + 8);
}

int64_t HttpClient::GetLastModified() const {
  const HttpData* data = Completed();
  int64_t seconds = 0;
  if (data) kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_LAST_MODIFIED, &seconds);
  return seconds;
}

// Asks the current session without waiting for completion, so it can answer while the download
// runs.
bool HttpClient::GetContentLength(uint64_t& length) const {
  length = 0;
  return current_ && kivHTTPQueryInfo(current_->session, KIV_HTTP_INFO_CONTENT_LENGTH, &length) == 0;
}

bool HttpClient::GetDecodedSize(uint64_t& size) const {
  size = 0;
  // IsSuccess comes first because it also proves that current_ is set.
  return IsSuccess() && kivHTTPQueryInfo(current_->session, KIV_HTTP_INFO_DECODED_SIZE, &size) == 0;
}

bool HttpClient::HasMd5(uint8_t (&md5)[16]) const {
  std::fill(md5, md5 + 16, 0);
  const HttpData* data = Completed();
  if (!data || !data->options->verify_md5) return false;
  kivHTTPQueryInfo(data->session, KIV_HTTP_INFO_MD5, md5);
  return !IsAllZero(md5);
}

bool HttpClient::IsCompleted() const { return Completed() != nullptr; }

// True only when the running bit stands alone among the three lowest state bits.
bool HttpClient::IsRunning() const { return current_ && (current_->state & 7) == HttpData::kRunning; }

bool HttpClient::IsSuccess() const {
  const HttpData* data = Completed();
  // Relies on the order of the codes, in which success and "not modified" come first. It looks at
  // the error and not at the result, so a digest mismatch shows only in GetResult.
  return data && data->error <= KIV_HTTP_ERROR_CODE_NOT_MODIFIED;
}

uint32_t HttpClient::GetResult() const {
  const HttpData* data = Completed();
  // Before completion this is kHttpOtherFailure, so it tells a failure only together with
  // IsCompleted.
  return data ? data->result.load() : uint32_t(kHttpOtherFailure);
}

bool HttpClient::SetDefaultProxy(const KivHttpProxyInfo* proxy) {
  return proxy && kivHTTPSetDefaultProxy(proxy) == KIV_HTTP_ERROR_CODE_OK;
}

bool HttpClient::SetDownloadDirectory(const char* path) {
  return path && *path && kivHTTPSetDownloadDirectory(path) == KIV_HTTP_ERROR_CODE_OK;
}

bool HttpClient::SetUseThirdLSP(bool use) { return kivHTTPSetUseThirdLSP(use) == KIV_HTTP_ERROR_CODE_OK; }

bool HttpClientStartup() {
  // Only the user that raises the count from 0 starts the client.
  if (user_count.fetch_add(1) != 0) return true;
  ThreadSyncHelper::Init();
  if (kivHTTPStartup() != KIV_HTTP_ERROR_CODE_OK) {
    // The interface keeps its count raised after a failed start. Both counts go back, so that the next user starts
    // the client again instead of taking it for running.
    kivHTTPShutdown();
    user_count.fetch_sub(1);
    return false;
  }
  // The client's lines go nowhere. No callback says so as an empty one would, without formatting every line first.
  kivHTTPSetLogCallback(nullptr);
  return true;
}

uint32_t HttpClientShutdown() {
  // A shutdown without a user leaves the count at 0, so that the next start-up really starts the client.
  int32_t users = user_count.load();
  do {
    // Tested again on every turn, because a failed exchange loads the current count into `users`.
    if (users <= 0) return 0;
  } while (!user_count.compare_exchange_weak(users, users - 1));
  // `users` holds the count before this call: with 3 users it returns 2 and the client runs on.
  // The last user gets the code of the real shutdown.
  if (users != 1) return uint32_t(users - 1);
  return kivHTTPShutdown();
}

bool HttpClientIsStarted() { return user_count.load() > 0; }

}  // namespace Kiv
