#include "net/request/HttpRequest.h"

#include <cctype>
#include <ctime>

#include "foundation/ThreadSyncHelper.h"
#include "net/storage/HttpCache.h"
#include "platform/File.h"

namespace Kiv {
namespace {

// The context of every task; it comes back with the event, and nobody looks at it.
constexpr uint32_t kContext = 0x75736572;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
         });
}

std::optional<std::string> ReadFile(const std::string& path) {
  const Platform::FilePtr file = Platform::OpenFile(path, "rb");
  if (!file) return std::nullopt;
  std::string content;
  char buffer[16384];
  for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) content.append(buffer, read);
  return content;
}

}  // namespace

HttpBase::~HttpBase() { AbortTask(); }

void HttpBase::SetHeader(const char* name, const char* value) {
  if (!name || !*name || !value) return;
  if (!options_) options_ = std::make_unique<HttpRequestOptions>();
  options_->headers[name] = value;
}

void HttpBase::SetCookie(const char* text) {
  if (!text || !*text) return;
  if (!options_) options_ = std::make_unique<HttpRequestOptions>();
  options_->cookie = text;
}

void HttpBase::SetTimeout(int32_t milliseconds) {
  if (!options_) options_ = std::make_unique<HttpRequestOptions>();
  options_->timeout = milliseconds;
}

void HttpBase::Reset() {
  url_.clear();
  AbortTask();
  OnReset();
}

void HttpBase::AbortTask() {
  const std::unique_ptr<TaskRecord> task = std::move(task_);
  if (task && task->listener_id && (task->flags & kTaskStarted)) {
    CHttpTaskMgr::GetInstance().RemoveListener(task->listener_id);
  }
}

void HttpBase::StartTask(const char* url, const char* body, int32_t length, const char* path, bool async) {
  if (!url || !*url) return;
  AbortTask();
  task_ = std::make_unique<TaskRecord>();
  TaskRecord& task = *task_;
  task.serial = ++last_serial_;
  const std::unique_ptr<HttpRequestOptions> options = std::move(options_);
  CHttpTaskMgr& manager = CHttpTaskMgr::GetInstance();

  if (async) {
    const uint32_t started =
        !body || length < 0
            ? manager.AddTask(url, path, options.get(), kContext, this, task.listener_id)
            : manager.AddPostTask(url, body, length, path, options.get(), kContext, this, task.listener_id);
    task.result = started;
    task.flags = kTaskStarted;
    if (started != 0) ReportFailedStart(task.serial);
    return;
  }

  HttpDirectRecord record;
  if (!body || length == 0) {
    manager.FetchDirect(url, path, options.get(), record);
  } else {
    manager.PostDirect(url, body, length, path, options.get(), record);
  }
  task.result = record.result;
  task.stub = std::move(record.stub);
  task.cache_path = std::move(record.cache_path);
  task.flags = kCompleted;
  task.direct = true;
}

void HttpBase::ReportFailedStart(uint32_t serial) {
  // Like any completion, after the call that started it; and only while that start is still this object's.
  const bool posted = PostToUiThread([self = RefPtr<HttpBase>(this), serial] {
    TaskRecord* const task = self->task_.get();
    if (!task || task->serial != serial || !(task->flags & kTaskStarted)) return;
    task->flags = (task->flags & ~kTaskStarted) | kCompleted;
    self->OnComplete();
  });
  // Without a UI thread to report on, the failure shows at once.
  if (!posted) task_->flags = kCompleted;
}

void HttpBase::OnTaskComplete(const HttpTaskEvent& event) {
  if (!task_) return;
  const RefPtr<HttpBase> self(this);
  task_->result = event.result;
  task_->stub = event.stub;
  task_->cache_path = event.cache_path;
  task_->flags = (task_->flags & ~kTaskStarted) | kCompleted;
  OnComplete();
}

void HttpBase::OnComplete() {
  if (!IsCompleted() || in_callback_) return;
  const RefPtr<HttpBase> self(this);
  in_callback_ = true;
  completed.Raise();
  in_callback_ = false;
}

std::optional<uint32_t> HttpBase::GetResult() const {
  if (!IsCompleted()) return std::nullopt;
  // A direct request that was under way when it was started has ended once its stub says so.
  uint32_t result = task_->result;
  if (task_->direct && result == kHttpSuccess && task_->stub && !task_->stub->GetResult(result)) return std::nullopt;
  return result;
}

std::string HttpBase::GetTaskCachePath() const { return task_ ? task_->cache_path : std::string(); }

const IHttpClientStub* HttpBase::GetStub() const { return task_ ? task_->stub.get() : nullptr; }

bool HttpBase::IsCompleted() const { return task_ && (task_->flags & kCompleted); }

bool HttpBase::IsNotModified() const { return GetStub() && GetResult() == kHttpNotModified; }

bool HttpBase::IsSuccess() const {
  const std::optional<uint32_t> result = GetResult();
  return GetStub() && result && *result <= kHttpNotModified;
}

uint32_t HttpBase::GetStatusCode() const { return IsCompleted() && GetStub() ? GetStub()->GetStatusCode() : 0; }

std::string HttpBase::GetHeader(const char* name) const {
  std::string value;
  if (name && *name && IsCompleted() && GetStub()) GetStub()->GetHeader(name, value, true);
  return value;
}

bool HttpBase::GetBody(const char*& data, int32_t& length) const {
  data = nullptr;
  length = 0;
  return IsSuccess() && GetStub()->GetBody(data, length);
}

HttpBase::ContentClass HttpBase::ClassifyContentType(std::string_view type) {
  if (StartsWithNoCase(type, "text/plain")) return kPlainText;
  if (StartsWithNoCase(type, "text/x-json") || StartsWithNoCase(type, "application/json")) return kJson;
  if (StartsWithNoCase(type, "text/xml")) return kXml;
  return kOther;
}

KivData HttpBase::ToData(std::string_view type, const char* body, int64_t length) const {
  if (!body || length <= 0) return {};
  ContentClass content = ClassifyContentType(type);
  if (content == kOther && IsCompleted()) content = ClassifyContentType(GetHeader("Content-Type"));
  std::string_view text(body, size_t(length));
  if (content == kXml || content == kJson) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return KivData::FromText(text, content == kJson ? KivDataFormat::kJson : KivDataFormat::kXml);
  }
  return KivData(std::string(text));
}

void HttpRequest::Get(const char* url, bool async) {
  Reset();
  if (url) url_ = url;
  Send(url, async);
}

void HttpRequest::Send(const char* url, bool async) {
  if (!url || !*url) return;
  Reset();
  url_ = url;
  cache_path_ = MakeCachePath();
  const std::string path = ResolveCachePath(*cache_path_);
  StartTask(url, nullptr, 0, path.c_str(), async);
}

void HttpRequest::Post(const char* url, const KivData& value, bool async) {
  Reset();
  if (url) url_ = url;
  const std::string text = value.ToText(KivDataFormat::kJson);
  StartTask(url, text.c_str(), int32_t(text.size()), nullptr, async);
}

void HttpRequest::PostText(const char* url, const char* text, bool async) {
  Reset();
  if (url) url_ = url;
  const std::string_view body = text ? text : "";
  StartTask(url, body.data(), int32_t(body.size()), nullptr, async);
}

std::string HttpRequest::MakeCachePath() {
  static uint32_t fallback = 0;
  const std::optional<uint64_t> drawn = HttpCache::Instance().NextFileId();
  const uint64_t id = drawn ? *drawn : uint64_t(int64_t(int32_t(++fallback)));
  const uint64_t number = id + (uint64_t(uint32_t(std::time(nullptr))) << 32);
  char text[260];
  std::snprintf(text, sizeof text, "cache:hc_%llx", static_cast<unsigned long long>(number));
  return text;
}

std::string HttpRequest::FindCachePath() const {
  if (!IsSuccess()) return {};
  if (IsNotModified()) return GetTaskCachePath();
  std::string local_path;
  return GetStub()->GetLocalPath(local_path) ? MakeCacheUrl(local_path) : std::string();
}

void HttpRequest::OnComplete() {
  if (cache_path_) cache_path_ = FindCachePath();
  HttpBase::OnComplete();
}

std::string HttpRequest::GetCachePath() const {
  if (!cache_path_ || !IsSuccess()) return {};
  // A direct request is never told that it has ended, so where its body went is found out when it is asked.
  return IsDirect() ? FindCachePath() : *cache_path_;
}

std::string HttpRequest::GetLocalCachePath() const { return ResolveCachePath(GetCachePath()); }

KivData HttpRequest::GetData(std::string_view type) const {
  if (!IsSuccess()) return {};
  const std::string cache_path = GetCachePath();
  if (!cache_path_) {
    const char* body = nullptr;
    int32_t length = 0;
    GetBody(body, length);
    return ToData(type, body, length);
  }
  if (cache_path.empty()) return {};
  const std::optional<std::string> content = ReadFile(ResolveCachePath(cache_path));
  return content ? ToData(type, content->data(), int64_t(content->size())) : KivData();
}

}  // namespace Kiv
