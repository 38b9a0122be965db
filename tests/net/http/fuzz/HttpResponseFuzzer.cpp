#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "kiv/http.h"
#include "support/TcpServer.h"

// Any bytes as the answer of a server on loopback: the session completes once, whatever they are.
namespace {

std::mutex mutex;
std::condition_variable changed;
std::string answer;
int completions = 0;

void OnComplete(KivHttpSession*, void*, KivHttpResult) {
  std::lock_guard lock(mutex);
  ++completions;
  changed.notify_all();
}

void OnData(KivHttpSession*, void*, uint64_t, const char* data, int32_t length) {
  // What is handed out is readable.
  volatile char sum = 0;
  for (int32_t i = 0; i < length; ++i) sum = static_cast<char>(sum + data[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Kiv::Testing;
  static const bool started = kivHTTPStartup() == 0;
  static TcpServer server([](Peer& peer) {
    if (peer.ReadThrough("\r\n\r\n").empty()) return;
    std::string bytes;
    {
      std::lock_guard lock(mutex);
      bytes = answer;
    }
    peer.Send(bytes);
  });
  if (!started || size == 0) return 0;
  const uint8_t mode = data[0];
  {
    std::lock_guard lock(mutex);
    answer.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    completions = 0;
  }
  const std::string url = server.Url("/fuzz");
  KivHttpSession* session =
      kivHTTPOpen(mode & 1 ? KIV_HTTP_METHOD_HEAD : KIV_HTTP_METHOD_GET, url.c_str(), nullptr, nullptr, OnComplete);
  kivHTTPSetOption(session, KIV_HTTP_OPTION_NO_POOL, 1);
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TRANSFER_TIMEOUT, 200);
  if (mode & 2) kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_DATA, OnData);
  if (mode & 4) kivHTTPSetOption(session, KIV_HTTP_OPTION_REDIRECT_BODY, 1);
  if (mode & 8) kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY_FOR_ANY_STATUS, 1);
  if (mode & 16) kivHTTPSetOption(session, KIV_HTTP_OPTION_MD5, 1);
  if (kivHTTPSendRequest(session) != 0) std::abort();
  {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(10), [] { return completions > 0; })) std::abort();
  }
  const char* body = nullptr;
  int32_t length = 0;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_BODY, &body, &length);
  char headers[256];
  int32_t headers_size = sizeof headers;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, headers, &headers_size);
  kivHTTPClose(session);
  // A redirect is followed to the same server, which answers again; only one completion is allowed in all.
  std::lock_guard lock(mutex);
  if (completions != 1) std::abort();
  return 0;
}
