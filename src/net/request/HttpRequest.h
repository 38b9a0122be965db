#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Event.h"
#include "foundation/KivData.h"
#include "foundation/Object.h"
#include "net/request/HttpRequestOptions.h"
#include "net/request/HttpTaskMgr.h"

namespace Kiv {

/// One HTTP exchange at a time, and its answer until the next. UI thread only.
///
/// A request that is started with `async` is reported once through `completed`, also when it could not be started,
/// and never before the starting call has returned. Starting another request, Reset and destruction all end the one
/// before, which is then never reported. A direct request (without `async`) is never reported, and its answer shows
/// once it has really arrived.
class HttpBase : public KivObject, public IHttpTaskMgrCallback {
 public:
  /// What a body is taken for.
  enum ContentClass { kOther = 0, kPlainText = 1, kXml = 2, kJson = 3 };

  ~HttpBase() override;

  /// A listener may do anything with this object, including starting its next request.
  Event<> completed;

  /// These apply to the next request only. An empty name or cookie is ignored; setting a header again replaces it.
  void SetHeader(const char* name, const char* value);
  void SetCookie(const char* text);
  void SetTimeout(int32_t milliseconds);

  /// Forgets the URL and the answer, and cancels the download unless another request shares it.
  void Reset();
  /// The same, but keeps the URL.
  void AbortTask();

  bool IsCompleted() const;
  bool IsNotModified() const;
  /// Completed with an answer, and "not modified" counts.
  bool IsSuccess() const;
  /// 200 for an answer from the cache; 0 until there is an answer.
  uint32_t GetStatusCode() const;
  /// Empty until completed, and for an answer from the cache.
  std::string GetHeader(const char* name) const;
  const std::string& GetUrl() const { return url_; }
  /// The body that stayed in memory, of a successful request.
  bool GetBody(const char*& data, int32_t& length) const;

  /// The body as a value: parsed if it is JSON or XML and a string otherwise. `type` is a media type that stands in
  /// for the answer's own when it names plain text, JSON or XML.
  virtual KivData GetData(std::string_view type) const = 0;

  static ContentClass ClassifyContentType(std::string_view type);

 protected:
  explicit HttpBase(const char* type_name) : KivObject(type_name) {}

  void StartTask(const char* url, const char* body, int32_t length, const char* path, bool async);
  KivData ToData(std::string_view type, const char* body, int64_t length) const;
  /// The result of a completed request, which for a direct one is known only once it has ended.
  std::optional<uint32_t> GetResult() const;
  /// The cache path that the task manager gave: that of the cache entry, if one answered or was revalidated.
  std::string GetTaskCachePath() const;
  const IHttpClientStub* GetStub() const;
  bool IsDirect() const { return task_ && task_->direct; }

  virtual void OnReset() {}
  virtual void OnComplete();

  std::string url_;

 private:
  enum Flags : uint32_t { kTaskStarted = 1, kCompleted = 2 };

  struct TaskRecord {
    uint32_t listener_id = 0;
    uint32_t result = kHttpOtherFailure;
    uint32_t flags = 0;
    std::shared_ptr<IHttpClientStub> stub;
    std::string cache_path;
    uint32_t serial = 0;  ///< Which start this is, so that a late report of an earlier one is known.
    bool direct = false;
  };

  void OnTaskComplete(const HttpTaskEvent& event) override;
  void ReportFailedStart(uint32_t serial);

  std::unique_ptr<TaskRecord> task_;
  std::unique_ptr<HttpRequestOptions> options_;
  uint32_t last_serial_ = 0;
  bool in_callback_ = false;
};

/// A request whose GETs download into files of their own under "cache:", named "hc_" and a number, so that the
/// HTTP cache can keep them. Images and scripts make their requests with it.
class HttpRequest final : public HttpBase {
 public:
  // No kTypeName, so that nothing casts a script's "HttpRequest", which is an HttpRequestObj, to this.
  HttpRequest() : HttpBase("HttpRequest") {}

  /// Reset, then a GET of `url`. An empty URL starts nothing.
  void Get(const char* url, bool async);
  /// The same GET, which also leaves everything alone for an empty URL.
  void Send(const char* url, bool async);
  /// Sends `value` as JSON text.
  void Post(const char* url, const KivData& value, bool async);
  /// A null text is empty. A direct POST without a body becomes a GET, which fails at once.
  void PostText(const char* url, const char* text, bool async);

  /// The "cache:" path of the file with the body of a successful GET; empty otherwise.
  std::string GetCachePath() const;
  /// The same, as a path of the file system.
  std::string GetLocalCachePath() const;

  KivData GetData(std::string_view type) const override;

 private:
  static std::string MakeCachePath();

  void OnReset() override { cache_path_.reset(); }
  void OnComplete() override;
  /// Where the body of a successful request ended up.
  std::string FindCachePath() const;

  std::optional<std::string> cache_path_;
};

}  // namespace Kiv
