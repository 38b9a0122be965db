#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/request/HttpClientStub.h"
#include "net/request/HttpRequestOptions.h"

namespace Kiv {

/// What a listener of a task is told when the task ends.
struct HttpTaskEvent {
  uint32_t listener_id = 0;
  uint32_t result = kHttpOtherFailure;
  uint32_t context = 0;
  /// The "cache:" path of the cache entry that answered or was revalidated; empty otherwise.
  std::string cache_path;
  /// Through which the response is read.
  std::shared_ptr<IHttpClientStub> stub;
};

class IHttpTaskMgrCallback {
 public:
  virtual void OnTaskComplete(const HttpTaskEvent& event) = 0;

 protected:
  ~IHttpTaskMgrCallback() = default;
};

/// A request that was started without a task, so that nobody is told when it ends.
struct HttpDirectRecord {
  uint32_t id = 0;
  uint32_t result = kHttpOtherFailure;
  uint32_t flags = 0;
  std::string cache_path;
  std::shared_ptr<IHttpClientStub> stub;
};

/// Runs requests for the request objects: answers a GET from the HTTP cache when the cache may, revalidates what the
/// cache can no longer serve by itself, lets GETs that are alike share one download, and keeps the cache up to date.
/// UI thread only. Listeners are told on the UI thread, never inside the call that added them, and in the order they
/// came; one that is removed meanwhile, even while its task is being reported, is not told.
class CHttpTaskMgr final : public IHttpClientCallback {
 public:
  static CHttpTaskMgr& GetInstance();

  /// A GET, to `path` when that is given and otherwise into memory. It joins a running GET of the same URL with the
  /// same cookie and headers. Answers 0 with the listener's id, or why nothing was started, in which case nobody will
  /// be told.
  uint32_t AddTask(const char* url, const char* path, const HttpRequestOptions* options, uint32_t context,
                   IHttpTaskMgrCallback* callback, uint32_t& listener_id);
  /// A POST of its own, whose answer is never cached.
  uint32_t AddPostTask(const char* url, const void* body, int32_t length, const char* path,
                       const HttpRequestOptions* options, uint32_t context, IHttpTaskMgrCallback* callback,
                       uint32_t& listener_id);
  /// A GET without a task: an answer from the cache is there at once, a download goes on unreported.
  uint32_t FetchDirect(const char* url, const char* path, const HttpRequestOptions* options, HttpDirectRecord& record);
  uint32_t PostDirect(const char* url, const void* body, int32_t length, const char* path,
                      const HttpRequestOptions* options, HttpDirectRecord& record);
  /// A task left without listeners is cancelled.
  void RemoveListener(uint32_t listener_id);

  void OnComplete(IHttpClientStub* stub, uint32_t result) override;

 private:
  struct Listener {
    uint32_t id;
    uint32_t context;
    IHttpTaskMgrCallback* callback;
  };
  struct Task {
    uint32_t id = 0;
    std::string url;
    std::string cache_path;
    std::shared_ptr<IHttpClientStub> stub;
    std::vector<Listener> listeners;
    bool is_post = false;
    HttpRequestOptions options;  ///< What a GET must share to join this one; the timeout does not count.
  };

  CHttpTaskMgr() = default;

  std::shared_ptr<IHttpClientStub> CreateStub(const char* url, const char* path, bool with_callback,
                                              const HttpRequestOptions* options, uint32_t& result,
                                              std::string& cache_path);
  uint32_t AddListener(Task& task, uint32_t context, IHttpTaskMgrCallback* callback);
  void Register(std::shared_ptr<Task> task);
  void UpdateCache(const Task& task);

  std::vector<std::shared_ptr<Task>> tasks_;
  /// Tasks whose listeners are being told, so that RemoveListener reaches them too.
  std::vector<std::shared_ptr<Task>> reporting_;
  uint32_t next_task_id_ = 0;
};

/// The local path of a "cache:" path, in the client's download folder; empty for any other path.
std::string ResolveCachePath(std::string_view path);
/// The "cache:" path of a local path in the download folder.
std::string MakeCacheUrl(std::string_view local_path);

}  // namespace Kiv
