#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Event.h"
#include "foundation/KivData.h"
#include "foundation/Object.h"
#include "net/request/HttpRequestOptions.h"

namespace Kiv {

class HttpTask;

/// Makes one HTTP request at a time and keeps its answer until the next. A GET goes through the HTTP cache, and its
/// body ends up in a file under "cache:"; the answer to a POST stays in memory. UI thread only.
///
/// Starting another request, Abort and destruction all end the one before, which is then never reported.
class HttpRequest : public KivObject {
 public:
  static constexpr const char* kTypeName = "HttpRequest";

  HttpRequest();
  ~HttpRequest() override;

  /// Raised once for each request that was started with `async`, also when it could not be sent, and never before the
  /// starting call has returned. A listener may do anything with this object.
  Event<> completed;

  /// These apply to the next request only. An empty name or cookie is ignored.
  void SetHeader(std::string_view name, std::string_view value);
  void SetCookie(std::string_view cookie);
  void SetTimeout(int32_t milliseconds);

  /// None of these waits, and none starts anything for an empty URL. Without `async` the request is a direct one:
  /// nobody is told when it ends, it shares no download, and its answer is not added to the cache.
  void Get(std::string_view url, bool async);
  /// Like Get, except that an empty URL also leaves the request before it alone.
  void Send(std::string_view url, bool async);
  /// Sends `value` as JSON text.
  void Post(std::string_view url, const KivData& value, bool async);
  /// A direct POST needs a body, and fails without one.
  void PostText(std::string_view url, std::string_view text, bool async);

  /// Forgets the URL and the answer, and cancels the download unless another request shares it.
  void Abort();

  /// The URL as it was given.
  const std::string& GetUrl() const { return url_; }

  /// Until the request has ended, all of these are false, 0, empty or null. "Not modified" is a success.
  bool IsSuccess() const;
  /// 200 for an answer from the cache.
  uint32_t GetStatusCode() const;
  /// An answer from the cache has no headers.
  std::string GetHeader(std::string_view name) const;
  /// The "cache:" path of the file that holds the body of a successful GET.
  std::string GetCachePath() const;
  /// The body of a successful request: parsed if its media type is JSON or XML, and a string otherwise. `type` stands
  /// in for the answer's own media type when it is plain text, JSON or XML.
  KivData GetData(std::string_view type = {}) const;

 private:
  /// Ends the request before and takes the new URL. False when there is nothing to start.
  bool Restart(std::string_view url);
  void Follow(RefPtr<HttpTask> task, bool async);
  void OnTaskComplete(HttpTask* task);
  bool HasEnded() const;

  std::string url_;
  HttpRequestOptions options_;
  RefPtr<HttpTask> task_;
  bool awaits_task_ = false;  // The answer stays hidden until the task has told this request about it.
  bool report_due_ = false;
  bool reporting_ = false;
};

}  // namespace Kiv
