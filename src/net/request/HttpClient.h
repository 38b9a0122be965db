#pragma once

#include <kiv/http.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RefPtr.h"

namespace Kiv {

class HttpClient;

/// How a request of an HttpClient ended: fewer cases than the client's own codes, and the ones that callers act on.
enum HttpClientResult : uint32_t {
  kHttpSuccess = 0,
  kHttpNotModified = 1,
  kHttpOtherFailure = 2,
  kHttpUnauthorized = 3,  ///< 401 or 402.
  kHttpFileSystemFailure = 4,
  kHttpNetworkFailure = 5,
  kHttpNotFound = 7,
  kHttpUnavailable = 8,  ///< 503.
  kHttpCancelled = 9,
  kHttpMd5Mismatch = 11,
  kHttpSessionTimeout = 21,
};

/// What the client reports. The notifications that a sink asks for with SetNotifyMask, and OnComplete, run on the UI
/// thread; OnDataDirect runs on a worker thread of the client. The count is atomic, since records on the worker
/// threads hold sinks.
class IKivHttpClientSink {
 public:
  virtual ~IKivHttpClientSink() = default;
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void OnComplete(HttpClient* client, uint32_t result) = 0;
  virtual void OnConnecting(HttpClient* client, const char* url) = 0;
  virtual void OnConnected(HttpClient* client, const char* peer_address) = 0;
  virtual void OnDownloadStart(HttpClient* client, const char* url, uint64_t range_start, uint64_t range_end,
                               uint64_t content_length) = 0;
  virtual void OnRedirect(HttpClient* client, const char* location, const char* url) = 0;
  virtual void OnData(HttpClient* client, uint64_t offset, const char* data, int32_t length) = 0;
  virtual void OnDataDirect(HttpClient* client, uint64_t offset, const char* data, int32_t length) = 0;
  virtual void OnProgress(HttpClient* client, uint64_t received, uint64_t total) = 0;
};

/// A sink that forwards to members of an owner T. Only the members that are bound are called. The owner unbinds
/// before it lets go of the sink, since events may still be on their way to it.
template <class T>
class CKivHttpClientSink final : public IKivHttpClientSink {
 public:
  using Complete = void (T::*)(HttpClient*, uint32_t);
  using Text = void (T::*)(HttpClient*, const char*);
  using DownloadStart = void (T::*)(HttpClient*, const char*, uint64_t, uint64_t, uint64_t);
  using Redirect = void (T::*)(HttpClient*, const char*, const char*);
  using Data = void (T::*)(HttpClient*, uint64_t, const char*, int32_t);
  using Progress = void (T::*)(HttpClient*, uint64_t, uint64_t);

  /// The members; all null to begin with.
  struct Members {
    Complete on_complete = nullptr;
    Text on_connecting = nullptr;
    Text on_connected = nullptr;
    DownloadStart on_download_start = nullptr;
    Redirect on_redirect = nullptr;
    Data on_data = nullptr;
    Data on_data_direct = nullptr;
    Progress on_progress = nullptr;
  };

  CKivHttpClientSink(T* owner, const Members& members) : owner_(owner), members_(members) {}

  /// Called by the owner on the UI thread; whatever is still under way is dropped from then on.
  void Unbind() {
    std::lock_guard lock(mutex_);
    members_ = {};
    owner_ = nullptr;
  }

  void AddRef() override { count_.fetch_add(1); }
  void Release() override {
    if (count_.fetch_sub(1) == 1) delete this;
  }

  void OnComplete(HttpClient* client, uint32_t result) override { Forward(&Members::on_complete, client, result); }
  void OnConnecting(HttpClient* client, const char* url) override { Forward(&Members::on_connecting, client, url); }
  void OnConnected(HttpClient* client, const char* peer) override { Forward(&Members::on_connected, client, peer); }
  void OnDownloadStart(HttpClient* client, const char* url, uint64_t start, uint64_t end, uint64_t length) override {
    Forward(&Members::on_download_start, client, url, start, end, length);
  }
  void OnRedirect(HttpClient* client, const char* location, const char* url) override {
    Forward(&Members::on_redirect, client, location, url);
  }
  void OnData(HttpClient* client, uint64_t offset, const char* data, int32_t length) override {
    Forward(&Members::on_data, client, offset, data, length);
  }
  void OnDataDirect(HttpClient* client, uint64_t offset, const char* data, int32_t length) override {
    Forward(&Members::on_data_direct, client, offset, data, length);
  }
  void OnProgress(HttpClient* client, uint64_t received, uint64_t total) override {
    Forward(&Members::on_progress, client, received, total);
  }

 private:
  // The pointers are read under the lock that Unbind takes, and the call is made outside it, since the owner may
  // unbind from inside its own member.
  template <class Member, class... Args>
  void Forward(Member Members::*slot, Args... args) {
    T* owner;
    Member member;
    {
      std::lock_guard lock(mutex_);
      owner = owner_;
      member = members_.*slot;
    }
    if (owner && member) (owner->*member)(args...);
  }

  std::atomic<int32_t> count_ = 1;
  std::mutex mutex_;
  T* owner_;
  Members members_;
};

namespace HttpClientInternal {

/// The base of what the client's threads share with the UI thread: counted with atomics, freed by whoever lets go
/// last.
class RefCount {
 public:
  void AddRef() { count_.fetch_add(1); }
  void Release() {
    if (count_.fetch_sub(1) == 1) delete this;
  }

 protected:
  virtual ~RefCount() = default;

 private:
  std::atomic<int32_t> count_ = 1;
};

/// The options of one request, in the order in which they are given to the client.
struct HttpOptions {
  struct FormFile {
    std::string name, path, file_name;
  };
  struct FormData {
    std::string name, file_name;
    std::vector<char> data;
  };

  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> form_fields;
  std::vector<FormFile> form_files;
  std::vector<FormData> form_data;
  std::string cookie;
  uint32_t timeout = 0;
  bool skip_cookie_store = false;
  bool verify_md5 = false;
  std::array<uint8_t, 16> expected_md5{};
};

/// One request that was sent, held by the client and by the client's threads until its completion has been handled.
struct HttpData final : RefCount {
  enum State : uint32_t { kRunning = 1, kCancelled = 2, kCompleted = 4 };

  ~HttpData() override;

  bool HasState(uint32_t bit) const { return (state.load() & bit) != 0; }

  /// Only the UI thread clears it, and sets kCancelled.
  std::atomic<HttpClient*> owner = nullptr;
  KivHttpSession* session = nullptr;
  std::atomic<uint32_t> error = UINT32_MAX;
  std::atomic<uint32_t> result = kHttpOtherFailure;
  std::string url;
  bool keep_in_memory = false;
  uint32_t notify_mask = 0;
  RefPtr<IKivHttpClientSink> sink;
  /// Only a request without a sink has one, and its sender waits on it.
  std::unique_ptr<std::binary_semaphore> semaphore;
  std::vector<char> body;
  std::unique_ptr<HttpOptions> options;
  std::atomic<uint32_t> state = 0;
  std::atomic<uint64_t> last_progress_tick = 0;
};

}  // namespace HttpClientInternal

/// One HTTP request at a time over the exported client. UI thread only.
///
/// Options apply to the next request only. Sending another request, Cancel and destruction all end the one before,
/// whose completion then reaches no sink. With a sink a send returns at once and the sink hears of the end on the UI
/// thread, posted, never inside the send; without one the send waits for the end and returns its result code.
class HttpClient {
 public:
  /// The notifications of SetNotifyMask.
  enum Notification : uint32_t {
    kNotifyConnecting = 1,
    kNotifyConnected = 2,
    kNotifyDownloadStart = 4,
    kNotifyRedirect = 8,
    kNotifyData = 16,
    kNotifyDataDirect = 32,
    kNotifyProgress = 64,  ///< At most once a second.
  };

  HttpClient() = default;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // Each answers 0 when the request is under way, and otherwise a KIV_HTTP_ERROR_CODE_* (or, without a sink, how it
  // ended). A null or empty path of GetToFile saves to a free name in the download folder.
  uint32_t Get(const char* url, uint64_t if_modified_since, IKivHttpClientSink* sink);
  uint32_t GetToFile(const char* url, uint64_t if_modified_since, const char* path, IKivHttpClientSink* sink);
  uint32_t Post(const char* url, const void* body, int32_t length, IKivHttpClientSink* sink);
  uint32_t PostToFile(const char* url, const void* body, int32_t length, const char* path, IKivHttpClientSink* sink);
  uint32_t PostFile(const char* url, const char* upload_path, IKivHttpClientSink* sink);
  uint32_t PostForm(const char* url, IKivHttpClientSink* sink);
  void Cancel();

  void SetCookie(const char* text);
  void SetTimeout(uint32_t milliseconds);
  /// An empty name is ignored; a null value counts as empty. A value is sent as it is, never as a format.
  void AddHeader(const char* name, const char* value);
  void AddFormField(const char* name, const char* value);
  void AddFormFile(const char* name, const char* path, const char* file_name);
  void AddFormData(const char* name, const void* data, int32_t length, const char* file_name);
  void SetSkipCookieStore(bool skip);
  void SetVerifyMd5(bool verify);
  /// Also turns the check on. A body that does not match fails with kHttpMd5Mismatch, and its file is deleted.
  void SetExpectedMd5(const uint8_t (&md5)[16]);

  void SetUserAgent(const char* text);
  /// Notifications other than kNotifyDataDirect are handed to the UI thread, and the worker waits for them. A client
  /// that asks for them is used between HttpClientStartup and HttpClientShutdown, which ends that waiting, because
  /// shutting down waits for the workers.
  void SetNotifyMask(uint32_t mask) { notify_mask_ = mask; }
  void SetUserData(uint32_t value) { user_data_ = value; }
  uint32_t GetUserData() const { return user_data_; }

  // What the last request got. Until it has completed, and after Cancel, these are false, 0 or empty.
  uint32_t GetStatusCode() const;
  /// `trim` takes the spaces off both ends.
  bool GetHeader(const char* name, std::string& value, bool trim) const;
  bool GetHeaderInt(const char* name, uint32_t& value) const;
  bool GetLocalPath(std::string& path) const;
  /// False when the body went to a file. The bytes last until the next request.
  bool GetBody(const char*& data, int32_t& length) const;
  /// After redirects.
  std::string GetUrl() const;
  /// The max-age of Cache-Control, 0 without one.
  int64_t ParseMaxAge() const;
  int64_t GetLastModified() const;
  bool GetContentLength(uint64_t& length) const;
  bool GetDecodedSize(uint64_t& size) const;
  bool HasMd5(uint8_t (&md5)[16]) const;
  bool IsCompleted() const;
  bool IsRunning() const;
  bool IsSuccess() const;
  /// How the last request ended, once it has.
  uint32_t GetResult() const;

  // For the process. The launcher starts the client itself.
  static bool SetDefaultProxy(const KivHttpProxyInfo* proxy);
  static bool SetDownloadDirectory(const char* path);
  static bool SetUseThirdLSP(bool use);

 private:
  using HttpData = HttpClientInternal::HttpData;
  using HttpOptions = HttpClientInternal::HttpOptions;

  struct Request {
    bool is_post = false;
    const char* url = nullptr;
    uint64_t if_modified_since = 0;
    bool save_to_file = false;
    const char* path = nullptr;
    const void* body = nullptr;
    int32_t body_length = 0;
    const char* upload_path = nullptr;
  };

  uint32_t SendHttpRequest(const Request& request, IKivHttpClientSink* sink);
  void ApplyOptions(HttpData& data, const Request& request) const;
  HttpOptions& Options();
  /// The last request once it has completed, else null.
  HttpData* Completed() const;

  RefPtr<HttpData> current_;
  uint32_t user_data_ = 0;
  std::unique_ptr<HttpOptions> options_;
  std::string user_agent_;
  uint32_t notify_mask_ = 0;
};

/// Counts the users of the client. The first starts it, on the thread that is to be the UI thread.
bool HttpClientStartup();
/// The last user stops the client and gets its result; the others get how many remain.
uint32_t HttpClientShutdown();
bool HttpClientIsStarted();

}  // namespace Kiv
