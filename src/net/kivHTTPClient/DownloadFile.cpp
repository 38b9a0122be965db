#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <shared_mutex>

#include "foundation/Strings.h"
#include "net/kivHTTPClient/Client.h"
#include "net/kivHTTPClient/DownloadFile.h"
#include "net/kivHTTPClient/TestHooks.h"

// Where a saved body goes: a file made for it beside its target or in the download folder, or the target itself; and
// what becomes of that file once the answer has ended.
using namespace Kiv;
using namespace Kiv::Http;

namespace {

bool FileExists(const std::string& path) {
  uv_fs_t request;
  const bool found = uv_fs_stat(nullptr, &request, path.c_str(), nullptr) == 0;
  uv_fs_req_cleanup(&request);
  return found;
}

int Truncate(uv_file file) {
  uv_fs_t request;
  const int result = uv_fs_ftruncate(nullptr, &request, file, 0, nullptr);
  uv_fs_req_cleanup(&request);
  return result;
}

std::atomic<int> failing_step = -1;
std::mutex claim_mutex;
std::function<void(const std::string&)> claim;

void BeforeCreating(const std::string& path) {
  std::lock_guard lock(claim_mutex);
  if (claim) claim(path);
}

std::mutex rename_mutex;
std::atomic<bool> rename_watched = false;
std::function<void(KivHttpSession*, bool)> rename_watch;

void DuringRename(KivHttpSession* session, bool done) {
  if (!rename_watched.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(rename_mutex);
  if (rename_watch) rename_watch(session, done);
}

}  // namespace

namespace Kiv::Http {

std::optional<uint64_t> FileSize(const std::string& path) {
  uv_fs_t request;
  std::optional<uint64_t> size;
  if (uv_fs_stat(nullptr, &request, path.c_str(), nullptr) == 0 && !(request.statbuf.st_mode & S_IFDIR))
    size = request.statbuf.st_size;
  uv_fs_req_cleanup(&request);
  return size;
}

uv_file OpenFile(const std::string& path, int flags) {
  uv_fs_t request;
  const int result = uv_fs_open(nullptr, &request, path.c_str(), flags, 0644, nullptr);
  uv_fs_req_cleanup(&request);
  return result;
}

int CloseFile(uv_file& file) {
  if (file < 0) return 0;
  uv_fs_t request;
  const int result = uv_fs_close(nullptr, &request, file, nullptr);
  uv_fs_req_cleanup(&request);
  file = -1;
  return result;
}

int WriteAt(uv_file file, const uv_buf_t* buffers, unsigned count, int64_t offset) {
  uv_fs_t request;
  const int written = uv_fs_write(nullptr, &request, file, buffers, count, offset, nullptr);
  uv_fs_req_cleanup(&request);
  return written;
}

std::optional<std::pair<uint64_t, uint64_t>> IdentityOf(uv_file file) {
  uv_fs_t request;
  std::optional<std::pair<uint64_t, uint64_t>> identity;
  if (uv_fs_fstat(nullptr, &request, file, nullptr) == 0)
    identity.emplace(request.statbuf.st_dev, request.statbuf.st_ino);
  uv_fs_req_cleanup(&request);
  return identity;
}

std::optional<std::pair<uint64_t, uint64_t>> IdentityAt(const std::string& path) {
  uv_fs_t request;
  std::optional<std::pair<uint64_t, uint64_t>> identity;
  if (uv_fs_stat(nullptr, &request, path.c_str(), nullptr) == 0)
    identity.emplace(request.statbuf.st_dev, request.statbuf.st_ino);
  uv_fs_req_cleanup(&request);
  return identity;
}

bool Refused(TestHooks::FileStep step) {
  int expected = static_cast<int>(step);
  return failing_step.load(std::memory_order_relaxed) == expected && failing_step.compare_exchange_strong(expected, -1);
}

int CloseDownloadFile(uv_file& file) {
  const int closed = CloseFile(file);
  return Refused(TestHooks::FileStep::kClose) ? UV_EIO : closed;
}

}  // namespace Kiv::Http

void TestHooks::FailNextFileStep(FileStep step) { failing_step = static_cast<int>(step); }

void TestHooks::DuringRename(std::function<void(KivHttpSession*, bool)> during) {
  std::lock_guard lock(rename_mutex);
  rename_watched = static_cast<bool>(during);
  rename_watch = std::move(during);
}

void TestHooks::BeforeCreatingFile(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(claim_mutex);
  claim = std::move(hook);
}

KivHttpSession::CreatedFile KivHttpSession::CreateFileBeside(const std::string& name, bool in_download_folder) {
  std::string base = name;
  if (in_download_folder) {
    std::string folder;
    if (const auto options = Options()) {
      std::shared_lock lock(options->mutex);
      if (options->download_folder) folder = *options->download_folder;
    }
    if (folder.empty()) {
      char text[1024];
      size_t size = sizeof text;
      if (uv_os_tmpdir(text, &size) == 0) folder = WithForwardSlashes(text) + "/";
    }
    base = folder + name;
  }
  const size_t slash = base.find_last_of("/\\");
  const size_t dot = base.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  // The name itself in the download folder, then three with numbers in them. Each is taken by creating the file, which
  // fails when it exists, so that two downloads of one name at the same moment never share a file. A target is never
  // written itself, even where it does not exist yet: another download of it may put its file there meanwhile, which
  // this one would then take for its own, to remove it when it fails, or to report as its own when it succeeds.
  for (int tries = name.empty() || !in_download_folder ? 1 : 0; tries < 4; ++tries) {
    std::string path = base;
    if (tries > 0) {
      const auto a = static_cast<uint32_t>(std::time(nullptr));
      const auto b = static_cast<uint32_t>(std::rand() & 0xff) | static_cast<uint32_t>(uv_hrtime() << 16);
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "_%08x_%08x", a, b);
      path = has_extension ? base.substr(0, dot) + suffix + base.substr(dot) : base + suffix + ".tmp";
    }
    BeforeCreating(path);
    const uv_file file = OpenFile(path, UV_FS_O_RDWR | UV_FS_O_CREAT | UV_FS_O_EXCL);
    if (file >= 0) return {std::move(path), file};
    // A folder of that name answers otherwise on some systems, but it is a name in use all the same.
    if (file != UV_EEXIST && !FileExists(path)) return {std::move(path), -1, file};
  }
  return {};
}

uint32_t KivHttpSession::InitDownloadTarget() {
  Response& r = *response;
  r.body_base =
      r.status == 206 ? (r.range_start ? r.range_start : static_cast<uint64_t>(std::max<int64_t>(asked_start, 0))) : 0;
  // The last bytes of a resource make a file of their own, wherever they lie in it: the server says where, and that
  // may be far on. Any other part goes where it was asked to start, which a resume takes from the file.
  const bool last_bytes = asked_end < -1;
  r.file_base = r.status == 206 && !last_bytes ? static_cast<uint64_t>(std::max<int64_t>(asked_start, 0)) : 0;
  if (effective_method == KIV_HTTP_METHOD_HEAD || (request.target_file.empty() && !request.save_to_file)) return 0;
  // Only a body that can complete the download goes to a file. Any other that is wanted stays in memory, so that an
  // error page neither harms a partial file nor replaces a target, nor takes a name in the download folder.
  if (r.status != 200 && r.status != 206) return 0;
  const bool ranged = asked_start != 0 || asked_end != 0 || (request.resume && !resume_refused_);
  int error = 0;
  if (!request.target_file.empty() && ranged) {
    r.final_path = r.open_path = request.target_file;
    r.written_in_place = true;
    r.file = error = OpenFile(r.open_path, UV_FS_O_RDWR | UV_FS_O_CREAT | UV_FS_O_EXCL);
    r.made_file = r.file >= 0;
    if (r.file == UV_EEXIST) r.file = error = OpenFile(r.open_path, UV_FS_O_RDWR | UV_FS_O_CREAT);
  } else {
    const bool beside_target = !request.target_file.empty();
    std::string name;
    if (!beside_target) {
      AnalyzedUrl url;
      if (analyze_url(current_url, &url)) {
        name = url_char_escape(url.path);
        if (name.size() > 150) name = name.substr(name.size() - 150);
      }
    }
    CreatedFile created = CreateFileBeside(beside_target ? request.target_file : name, !beside_target);
    if (created.path.empty()) {
      if (beside_target)
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_init_download_target, get_temp_file_path, id=%d, path=%s",
                     static_cast<int>(id), request.target_file.c_str());
      else
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_init_download_target, get_temp_file_path fail, id=%d", static_cast<int>(id));
      return KIV_HTTP_ERROR_CODE_FAIL_OPEN_RESPONSE_FILE;
    }
    r.final_path = beside_target ? request.target_file : created.path;
    r.open_path = std::move(created.path);
    r.file = created.file;
    r.made_file = r.file >= 0;
    error = created.error;
  }
  if (r.file < 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_init_download_target, uv_fs_open failed, id=%d, filepath=%s, err=%d, %s",
                 static_cast<int>(id), r.open_path.c_str(), error, uv_strerror(error));
    // Nothing was opened, so there is nothing to rename or to remove.
    r.final_path.clear();
    r.open_path.clear();
    return KIV_HTTP_ERROR_CODE_FAIL_OPEN_RESPONSE_FILE;
  }
  r.identity = IdentityOf(r.file);
  // A whole body starts a file written in place afresh, also when it answers a range, and so do the last bytes; one
  // that cannot be emptied would keep old bytes after the new. A file just made is empty.
  if (r.written_in_place && (r.status != 206 || last_bytes)) {
    if (const int result = Refused(TestHooks::FileStep::kTruncate) ? UV_EIO : Truncate(r.file); result < 0) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_init_download_target, uv_fs_ftruncate failed, id=%d, filepath=%s, err=%d, %s",
                   static_cast<int>(id), r.open_path.c_str(), result, uv_strerror(result));
      return KIV_HTTP_ERROR_CODE_FAIL_OPEN_RESPONSE_FILE;
    }
  }
  return 0;
}

void KivHttpSession::PlaceFile(uint32_t result) {
  Response& r = *response;
  const bool renames = result == 0 && r.open_path != r.final_path;
  if (result == 0) DuringRename(this, false);
  // A cancel is taken while the target is still what it was, and the file goes; once the file is in its place, the
  // session reports that.
  if (result == 0 && cancel) result = KIV_HTTP_ERROR_CODE_CANCEL;
  // The file stored is the one that its path must lead to: another download of the target, or the host, may have put
  // a file of its own there meanwhile, and the bytes of this one then went to a file that nothing names, or would put
  // the other's file in its place.
  if (result == 0 && r.identity && IdentityAt(r.open_path) != r.identity) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_rename_response_file, the file was replaced, id=%d, path=%s",
                 static_cast<int>(id), r.open_path.c_str());
    result = KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE;
  }
  if (result != 0) {
    RemoveOpenFile(result);
    return;
  }
  if (!renames) {
    file_placed_ = true;
    DuringRename(this, true);
    OnReceiveResult(result);
    return;
  }
  const auto renamed = [](uv_fs_t* request) {
    auto* session = static_cast<KivHttpSession*>(request->data);
    const ssize_t status = request->result;
    uv_fs_req_cleanup(request);
    session->fs_pending_ = false;
    DuringRename(session, true);
    if (status >= 0) {
      session->file_placed_ = true;
      session->OnReceiveResult(0);
      return;
    }
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_rename_file, fail, id=%d, result=%d", static_cast<int>(session->id),
                 static_cast<int>(status));
    session->RemoveOpenFile(KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE);
  };
  // One step, so that the target is either the old file or the new one.
  file_request_.data = this;
  fs_pending_ = true;
  const int started =
      Refused(TestHooks::FileStep::kRename)
          ? UV_EACCES
          : uv_fs_rename(get_uv_loop(), &file_request_, r.open_path.c_str(), r.final_path.c_str(), renamed);
  if (started != 0) {
    fs_pending_ = false;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_delete_origin_file, uv_fs_rename fail, id=%d, ret=%d", static_cast<int>(id),
                 started);
    RemoveOpenFile(KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE);
  }
}

void KivHttpSession::RemoveOpenFile(uint32_t result) {
  Response& r = *response;
  r.result = result;
  // A file written in place is what a later resume continues from, unless this session made it and stored nothing in
  // it: then there was none before, and there is none after.
  if (r.written_in_place && !(r.made_file && r.file_bytes == 0)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_rename_response_file, resume fail, do not delete the file, sid=%d, error=%d",
                 static_cast<int>(id), static_cast<int>(result));
    OnReceiveResult(result);
    return;
  }
  // Only the file that this session made goes, and only while its path still leads to it: another download of the
  // same target, or the host, may have put a file of its own there since.
  if (!r.made_file || (r.identity && IdentityAt(r.open_path) != r.identity)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_rename_response_file, not the file made, do not delete it, sid=%d, error=%d",
                 static_cast<int>(id), static_cast<int>(result));
    OnReceiveResult(result);
    return;
  }
  file_request_.data = this;
  fs_pending_ = true;
  const int started = uv_fs_unlink(get_uv_loop(), &file_request_, r.open_path.c_str(), [](uv_fs_t* request) {
    auto* session = static_cast<KivHttpSession*>(request->data);
    const ssize_t status = request->result;
    uv_fs_req_cleanup(request);
    session->fs_pending_ = false;
    if (status < 0)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_delete_temp_file_result, fail, id=%d, result=%d",
                   static_cast<int>(session->id), static_cast<int>(status));
    session->OnReceiveResult(session->response->result);
  });
  if (started != 0) {
    fs_pending_ = false;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_rename_response_file, uv_fs_unlink fail, id=%d, ret=%d", static_cast<int>(id),
                 started);
    OnReceiveResult(result);
  }
}
