#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/request/HttpRequest.h"
#include "script/LuaRef.h"

namespace Kiv {

/// The request that scripts hold as "HttpRequest". Its one event is "OnComplete", whose listeners are given the
/// request; they may drop it, abort it or start it again. UI thread only.
class HttpRequestObj final : public KivObject {
 public:
  static constexpr const char* kTypeName = "HttpRequest";

  HttpRequestObj();
  ~HttpRequestObj() override;

  // Without `async` a request is a direct one, which raises no "OnComplete".
  void Get(const char* url, bool async) { request_->Get(url, async); }
  void Send(const char* url, bool async) { request_->Send(url, async); }
  void Post(const char* url, const KivData& value, bool async) { request_->Post(url, KivData(value), async); }
  void PostText(const char* url, const char* text, bool async) { request_->PostText(url, text, async); }
  void SetHeader(const char* name, const char* value) { request_->SetHeader(name, value); }
  void SetCookie(const char* text) { request_->SetCookie(text); }
  void SetTimeout(int32_t milliseconds) { request_->SetTimeout(milliseconds); }
  /// Cancels the request unless another one shares its download, and forgets it: no "OnComplete" comes for it.
  void Abort() { request_->Reset(); }

  bool IsSuccess() const { return request_->IsSuccess(); }
  uint32_t GetStatusCode() const { return request_->GetStatusCode(); }
  const std::string& GetUrl() const { return request_->GetUrl(); }
  std::string GetHeader(const char* name) const { return request_->GetHeader(name); }
  /// `type` stands in for the answer's media type when it names plain text, JSON or XML.
  KivData GetData(std::string_view type = {}) const { return request_->GetData(type); }
  std::string GetCachePath() const { return request_->GetCachePath(); }
  std::string GetLocalCachePath() const { return request_->GetLocalCachePath(); }

  /// Adds a listener after those that the event has, even one that it has already. An empty name is ignored.
  void AttachEvent(std::string_view name, const LuaRef& function);
  /// Removes all listeners of the event. If it is being raised, those that it has not reached yet still run.
  void DetachEvent(std::string_view name);

 private:
  void OnRequestComplete();

  const RefPtr<HttpRequest> request_;
};

/// The script listeners of every request object, by object. UI thread only.
class HttpEventListener {
 public:
  static HttpEventListener& GetInstance();

  void AttachEvent(const HttpRequestObj* owner, std::string_view name, const LuaRef& function);
  void DetachEvent(const HttpRequestObj* owner, std::string_view name);
  void RemoveAll(const HttpRequestObj* owner);
  /// Calls, in order, the listeners that the event has now, each with the owner. A script error goes to the host log
  /// and the others still run. A listener whose script state has closed, or whose application has ended, is not
  /// called.
  void Fire(HttpRequestObj* owner, std::string_view name);

 private:
  struct Event {
    const HttpRequestObj* owner;
    std::string name;
    LuaRef function;
  };

  std::map<const HttpRequestObj*, std::vector<std::shared_ptr<const Event>>> events_;
};

}  // namespace Kiv
