#include <curl/curl.h>
#include <kiv/http.h>
#include <kiv/storage.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Rows.h"
#include "support/TcpServer.h"
#include "support/TempDir.h"
#include "support/headless/Program.h"

// The HTTP client against libcurl, both fetching from one nginx on loopback.
//
// download: 256 MiB into a file.
// requests: 2,000 GETs of a small file, one after the other, on a kept connection.
//
// The served file and both targets lie in memory, on a tmpfs, where there is one: a disk's own pace, and the different
// costs that the two sides pay it (a truncating open against a temporary file and a rename), would swamp what is
// measured.
namespace Kiv::Bench {
namespace {

KIV_ROW(download, 1.0);
KIV_ROW(requests, 1.3);

constexpr int64_t kBigSize = int64_t{256} << 20;
constexpr int kRequests = 2000;

bool OnTmpfs(const std::string& folder) {
  struct statfs about {};
  return !folder.empty() && statfs(folder.c_str(), &about) == 0 && about.f_type == TMPFS_MAGIC &&
         access(folder.c_str(), W_OK) == 0;
}

/// A writable folder on a tmpfs, or the system's temporary folder when there is none, after saying so.
std::string FilesFolder() {
  std::vector<std::string> candidates = {"/dev/shm"};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) candidates.emplace_back(runtime);
  candidates.push_back("/run/user/" + std::to_string(getuid()));
  candidates.push_back(std::filesystem::temp_directory_path().string());
  for (const std::string& folder : candidates) {
    if (OnTmpfs(folder)) {
      std::fprintf(stderr, "The files of HTTP are on the tmpfs at %s.\n", folder.c_str());
      return folder;
    }
  }
  std::fprintf(stderr,
               "No tmpfs is at hand, so the files of HTTP are in %s, and the download row also measures that disk.\n",
               candidates.back().c_str());
  return candidates.back();
}

/// nginx serving a folder, for as long as it lives.
class Server {
 public:
  Server() {
    files_.MakeFolder("www");
    files_.MakeFolder("temp");
    files_.Write("www/small.bin", std::string(512, 's'));
    std::filesystem::resize_file(files_.Write("www/big.bin", ""), kBigSize);
    const std::string temp = files_.Path("temp");
    const std::string config = files_.Write(
        "nginx.conf", "daemon off;\nmaster_process off;\npid " + files_.Path("nginx.pid") +
                          ";\nevents {}\nhttp {\n  access_log off;\n  client_body_temp_path " + temp +
                          ";\n  proxy_temp_path " + temp + ";\n  fastcgi_temp_path " + temp + ";\n  uwsgi_temp_path " +
                          temp + ";\n  scgi_temp_path " + temp + ";\n  keepalive_timeout 60;\n  keepalive_requests " +
                          "100000;\n  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n    root " +
                          files_.Path("www") + ";\n  }\n}\n");
    nginx_ = std::make_unique<Testing::Program>(
        std::vector<std::string>{"nginx", "-e", files_.Path("nginx.log"), "-c", config}, port_);
    // Without it every row and figure of HTTP fails, and this says why.
    if (!nginx_->Running())
      std::fprintf(stderr, "nginx did not start on port %u: %s\n", static_cast<unsigned>(port_),
                   Testing::ReadWholeFile(files_.Path("nginx.log")).value_or("(no log)").c_str());
  }

  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  /// Each side writes its own file.
  std::string Target(const char* side) const { return files_.Path(std::string("target-") + side + ".bin"); }
  const std::string& Folder() const { return files_.Path(); }

 private:
  Testing::TempDir files_ = Testing::TempDir::In(FilesFolder());
  uint16_t port_ = Testing::UnusedPort();
  std::unique_ptr<Testing::Program> nginx_;
};

Server& Peer() {
  static Server server;
  return server;
}

/// The client started for the length of a benchmark.
class Client {
 public:
  Client() {
    SetStoragePath(Peer().Folder().c_str(), Peer().Folder().c_str());
    kivHTTPStartup();
  }
  ~Client() { kivHTTPShutdown(); }

  /// Runs a GET to its end; into a file when `target` is given, else into memory.
  KivHttpResult Get(const std::string& url, const char* target) {
    struct Outcome {
      std::mutex mutex;
      std::condition_variable changed;
      bool done = false;
      KivHttpResult result = 0;
    } outcome;
    KivHttpSession* const session = kivHTTPOpen(KIV_HTTP_METHOD_GET, url.c_str(), nullptr, &outcome,
                                                [](KivHttpSession*, void* user, KivHttpResult r) {
                                                  auto* o = static_cast<Outcome*>(user);
                                                  std::lock_guard lock(o->mutex);
                                                  o->result = r;
                                                  o->done = true;
                                                  o->changed.notify_all();
                                                });
    kivHTTPSetOption(session, KIV_HTTP_OPTION_PROXY, nullptr);
    if (target) kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target);
    kivHTTPSendRequest(session);
    {
      std::unique_lock lock(outcome.mutex);
      outcome.changed.wait(lock, [&] { return outcome.done; });
    }
    kivHTTPClose(session);
    return outcome.result;
  }
};

/// One easy handle, which keeps its connection from one transfer to the next.
class Curl {
 public:
  Curl() : handle_(curl_easy_init()) { curl_easy_setopt(handle_, CURLOPT_PROXY, ""); }
  ~Curl() { curl_easy_cleanup(handle_); }

  bool Get(const std::string& url, std::FILE* file) {
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    if (file) {
      curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, fwrite);
      curl_easy_setopt(handle_, CURLOPT_WRITEDATA, file);
    } else {
      body_.clear();
      curl_easy_setopt(
          handle_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* body) {
            static_cast<std::string*>(body)->append(data, size);
            return size;
          });
      curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
    }
    long status = 0;
    return curl_easy_perform(handle_) == CURLE_OK &&
           curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
  }

 private:
  CURL* handle_;
  std::string body_;
};

void OursDownload(benchmark::State& state) {
  Client client;
  for (auto _ : state) {
    if (client.Get(Peer().Url("/big.bin"), Peer().Target("ours").c_str()) != 0 ||
        std::filesystem::file_size(Peer().Target("ours")) != kBigSize) {
      state.SkipWithError("not downloaded");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBigSize);
}

void BaseDownload(benchmark::State& state) {
  Curl curl;
  for (auto _ : state) {
    std::FILE* const file = std::fopen(Peer().Target("base").c_str(), "wb");
    const bool fetched = curl.Get(Peer().Url("/big.bin"), file);
    std::fclose(file);
    if (!fetched || std::filesystem::file_size(Peer().Target("base")) != kBigSize) {
      state.SkipWithError("not downloaded");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBigSize);
}

void OursRequests(benchmark::State& state) {
  Client client;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      if (client.Get(Peer().Url("/small.bin"), nullptr) != 0) state.SkipWithError("not fetched");
    }
  }
}

void BaseRequests(benchmark::State& state) {
  Curl curl;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      if (!curl.Get(Peer().Url("/small.bin"), nullptr)) state.SkipWithError("not fetched");
    }
  }
}

/// The resident set of the process, in bytes.
size_t Resident() {
  size_t pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// How far the resident memory of the process grows above where it started while the client downloads 256 MiB into a
// file, in MiB.
double DownloadMemory() {
  Client client;
  const size_t before = Resident();
  std::atomic<bool> done = false;
  size_t peak = before;
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak, Resident());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const KivHttpResult result = client.Get(Peer().Url("/big.bin"), Peer().Target("ours").c_str());
  done = true;
  sampler.join();
  return result == 0 ? static_cast<double>(peak - before) / (1 << 20) : -1;
}

const Figure download_memory("download-memory-mib", 8, DownloadMemory);

BENCHMARK(OursDownload)->Name("download/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaseDownload)->Name("download/base")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursRequests)->Name("requests/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaseRequests)->Name("requests/base")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Kiv::Bench
