#include "net/request/HttpTaskMgr.h"

#include <algorithm>
#include <cstring>

#include "net/storage/HttpCache.h"
#include "platform/File.h"

namespace Kiv {
namespace {

constexpr std::string_view kCachePrefix = "cache:";

void ApplyRequestOptions(IHttpClientStub& stub, const HttpRequestOptions* options) {
  if (!options) return;
  if (!options->cookie.empty()) stub.SetCookie(options->cookie.c_str());
  if (options->timeout > 0) stub.SetTimeout(uint32_t(options->timeout));
  for (const auto& [name, value] : options->headers) stub.AddHeader(name.c_str(), value.c_str());
}

bool IsEmpty(const char* text) { return !text || !*text; }

// The next number for a listener or a direct request; never 0.
uint32_t NextHttpListenerId() {
  static uint32_t last = 0;
  if (++last == 0) ++last;
  return last;
}

// The client's download folder, or "" when there is none.
std::string DownloadFolder() {
  // A name of many letters outside ASCII is longer in bytes than a Windows path may be in letters, so a buffer of a
  // fixed size is only the first try.
  std::string folder(512, '\0');
  int32_t size = int32_t(folder.size());
  if (kivHTTPGetDownloadDirectory(folder.data(), &size) != KIV_HTTP_ERROR_CODE_OK) {
    if (size <= int32_t(folder.size())) return {};
    folder.assign(size_t(size), '\0');
    if (kivHTTPGetDownloadDirectory(folder.data(), &size) != KIV_HTTP_ERROR_CODE_OK) return {};
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

}  // namespace

std::string ResolveCachePath(std::string_view path) {
  if (!path.starts_with(kCachePrefix)) return {};
  std::string resolved = DownloadFolder();
  if (!resolved.empty() && resolved.back() != '/' && resolved.back() != '\\') resolved += '/';
  resolved += path.substr(kCachePrefix.size());
  return resolved;
}

std::string MakeCacheUrl(std::string_view local_path) {
  if (local_path.empty()) return {};
  const size_t prefix = ResolveCachePath(kCachePrefix).size();
  return std::string(kCachePrefix) + std::string(local_path.substr(std::min(prefix, local_path.size())));
}

CHttpTaskMgr& CHttpTaskMgr::GetInstance() {
  static CHttpTaskMgr* const instance = new CHttpTaskMgr;
  return *instance;
}

std::shared_ptr<IHttpClientStub> CHttpTaskMgr::CreateStub(const char* url, const char* path, bool with_callback,
                                                          const HttpRequestOptions* options, uint32_t& result,
                                                          std::string& cache_path) {
  result = kHttpOtherFailure;
  cache_path.clear();
  HttpCacheEntry entry;
  const HttpCacheUse use = HttpCache::Instance().IsUsable(url, ResolveCachePath, entry);
  std::string target = path ? path : "";
  uint64_t if_modified_since = 0;
  std::shared_ptr<IHttpClientStub> stub;
  if (use == HttpCacheUse::kNone) {
    stub = DefaultStubFactory().Make();
  } else {
    cache_path = entry.kiv_path;
    if (use == HttpCacheUse::kServe) {
      stub = CacheStubFactory().Make();
      target = ResolveCachePath(entry.kiv_path);
    } else {
      stub = DefaultStubFactory().Make();
      if_modified_since = uint64_t(std::max<int64_t>(entry.last_modified, 0));
    }
  }
  ApplyRequestOptions(*stub, options);
  IHttpClientCallback* const callback = with_callback ? this : nullptr;
  // The cache answers with its file. A GET into memory cannot make use of a 304.
  const bool to_file = path || use == HttpCacheUse::kServe;
  result = to_file ? stub->StartGetToFile(url, if_modified_since, target.c_str(), callback)
                   : stub->StartGet(url, 0, callback);
  return stub;
}

uint32_t CHttpTaskMgr::AddListener(Task& task, uint32_t context, IHttpTaskMgrCallback* callback) {
  const uint32_t id = NextHttpListenerId();
  task.listeners.push_back({id, context, callback});
  return id;
}

void CHttpTaskMgr::Register(std::shared_ptr<Task> task) {
  if (++next_task_id_ == 0) ++next_task_id_;
  task->id = next_task_id_;
  task->stub->SetUserData(task->id);
  tasks_.push_back(std::move(task));
}

uint32_t CHttpTaskMgr::AddTask(const char* url, const char* path, const HttpRequestOptions* options, uint32_t context,
                               IHttpTaskMgrCallback* callback, uint32_t& listener_id) {
  listener_id = 0;
  if (IsEmpty(url) || !callback) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  const HttpRequestOptions none;
  const HttpRequestOptions& wanted = options ? *options : none;
  // Only what would go out on the wire the same way may share a download.
  for (const std::shared_ptr<Task>& task : tasks_) {
    if (!task->is_post && task->url == url && task->options.cookie == wanted.cookie &&
        task->options.headers == wanted.headers) {
      listener_id = AddListener(*task, context, callback);
      return 0;
    }
  }
  auto task = std::make_shared<Task>();
  uint32_t result = 0;
  task->stub = CreateStub(url, path, true, options, result, task->cache_path);
  if (result != 0) return result;
  task->url = url;
  task->options = wanted;
  listener_id = AddListener(*task, context, callback);
  Register(std::move(task));
  return 0;
}

uint32_t CHttpTaskMgr::AddPostTask(const char* url, const void* body, int32_t length, const char* path,
                                   const HttpRequestOptions* options, uint32_t context, IHttpTaskMgrCallback* callback,
                                   uint32_t& listener_id) {
  listener_id = 0;
  if (IsEmpty(url) || !callback) return kHttpOtherFailure;
  auto task = std::make_shared<Task>();
  task->stub = DefaultStubFactory().Make();
  ApplyRequestOptions(*task->stub, options);
  const uint32_t result = path ? task->stub->StartPostToFile(url, body, length, path, this)
                               : task->stub->StartPost(url, body, length, this);
  if (result != 0) return result;
  task->url = url;
  task->is_post = true;
  listener_id = AddListener(*task, context, callback);
  Register(std::move(task));
  return 0;
}

uint32_t CHttpTaskMgr::FetchDirect(const char* url, const char* path, const HttpRequestOptions* options,
                                   HttpDirectRecord& record) {
  record = {.id = NextHttpListenerId()};
  if (IsEmpty(url) || IsEmpty(path)) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  uint32_t result = 0;
  std::string cache_path;
  std::shared_ptr<IHttpClientStub> stub = CreateStub(url, path, false, options, result, cache_path);
  record.result = result;
  if (result == 0) {
    record.cache_path = std::move(cache_path);
    record.stub = std::move(stub);
  }
  return result;
}

uint32_t CHttpTaskMgr::PostDirect(const char* url, const void* body, int32_t length, const char* path,
                                  const HttpRequestOptions* options, HttpDirectRecord& record) {
  record = {};
  if (IsEmpty(url)) return kHttpOtherFailure;
  auto stub = DefaultStubFactory().Make();
  ApplyRequestOptions(*stub, options);
  record.result =
      path ? stub->StartPostToFile(url, body, length, path, nullptr) : stub->StartPost(url, body, length, nullptr);
  record.stub = std::move(stub);
  return 0;
}

void CHttpTaskMgr::RemoveListener(uint32_t listener_id) {
  if (listener_id == 0) return;
  const auto drop = [listener_id](Task& task) {
    std::erase_if(task.listeners, [listener_id](const Listener& listener) { return listener.id == listener_id; });
  };
  for (const std::shared_ptr<Task>& task : reporting_) drop(*task);
  // The task goes before its stub is closed, which may report at once.
  std::vector<std::shared_ptr<Task>> abandoned;
  std::erase_if(tasks_, [&](const std::shared_ptr<Task>& task) {
    drop(*task);
    if (!task->listeners.empty()) return false;
    abandoned.push_back(task);
    return true;
  });
  for (const std::shared_ptr<Task>& task : abandoned) task->stub->Close();
}

void CHttpTaskMgr::OnComplete(IHttpClientStub* stub, uint32_t result) {
  const uint32_t id = stub->GetUserData();
  stub->SetUserData(0);
  const auto found = std::ranges::find_if(tasks_, [id](const auto& task) { return id != 0 && task->id == id; });
  if (found == tasks_.end()) return;
  const std::shared_ptr<Task> task = *found;
  tasks_.erase(found);
  if (result == kHttpSuccess && !task->is_post) UpdateCache(*task);

  reporting_.push_back(task);
  // Each listener is looked up again, since the one before may have removed it.
  std::vector<uint32_t> ids;
  for (const Listener& listener : task->listeners) ids.push_back(listener.id);
  for (const uint32_t listener_id : ids) {
    const auto listener = std::ranges::find_if(task->listeners, [&](const Listener& l) { return l.id == listener_id; });
    if (listener == task->listeners.end()) continue;
    const Listener told = *listener;
    told.callback->OnTaskComplete({told.id, result, told.context, task->cache_path, task->stub});
  }
  std::erase(reporting_, task);
  task->listeners.clear();
}

void CHttpTaskMgr::UpdateCache(const Task& task) {
  IHttpClientStub& stub = *task.stub;
  if (task.url.empty() || stub.GetStatusCode() != 200) return;
  const int64_t max_age = std::max<int64_t>(stub.GetMaxAge(), 0);
  const int64_t last_modified = stub.GetLastModified();
  if (max_age == 0 && last_modified == 0) return;
  const std::string url = stub.GetUrl();
  std::string local_path;
  if (url.empty() || !stub.GetLocalPath(local_path)) return;
  const std::optional<int64_t> size = Platform::GetFileSize(local_path);
  if (!size || *size == 0) return;
  std::string kiv_path = MakeCacheUrl(local_path);
  if (kiv_path.empty()) return;
  HttpCache::Instance().Store({.url = url,
                               .kiv_path = std::move(kiv_path),
                               .cache_time = HttpCache::Now(),
                               .file_size = *size,
                               .last_modified = last_modified,
                               .max_age = max_age});
}

}  // namespace Kiv
