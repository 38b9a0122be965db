#include <algorithm>
#include <atomic>
#include <thread>

#include "net/http/ClientFixture.h"
#include "support/headless/Allocations.h"

// What a compressed body costs in memory, as the sanitizer's allocator counts it.
namespace Kiv::Testing {
namespace {

std::atomic<size_t> peak_bytes = 0;
std::atomic<uint64_t> received = 0;

void NotePeak(KivHttpSession*, void*, uint64_t, const char*, int32_t length) {
  received += static_cast<uint64_t>(length);
  const size_t now = AllocatedBytes();
  size_t peak = peak_bytes;
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
}

// 64 MiB of zeros come as 64 KiB of gzip: one read decodes to far more than a download may hold.
TEST_F(HttpClientTest, DecodesACompressedBodyBlockByBlock) {
  constexpr size_t kDecoded = 64 << 20;
  const std::string gzip = Compress(std::string(kDecoded, '\0'), 31);
  ASSERT_LT(gzip.size(), kDecoded / 900);
  HttpServer server;
  server.On("/zeros", Respond(200, gzip, "Content-Encoding: gzip\r\n"));
  for (const bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "to a file" : "to the data callback");
    TempDir folder;
    Session session(KIV_HTTP_METHOD_GET, server.Url("/zeros"));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_DATA, NotePeak);
    if (to_file) kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("zeros.bin").c_str());
    received = 0;
    const size_t rest = AllocatedBytes();
    peak_bytes = rest;
    ASSERT_EQ(session.Run(), 0u);
    EXPECT_EQ(received, kDecoded);
    // Plain downloads stay within 8 MiB above rest; a decoded one stays there too.
    EXPECT_LT(peak_bytes - rest, size_t{8} << 20);
    uint64_t decoded = 0;
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_DECODED_SIZE, &decoded);
    EXPECT_EQ(decoded, kDecoded);
    if (to_file) {
      uv_fs_t stat;
      ASSERT_EQ(uv_fs_stat(nullptr, &stat, folder.Path("zeros.bin").c_str(), nullptr), 0);
      EXPECT_EQ(stat.statbuf.st_size, kDecoded);
      uv_fs_req_cleanup(&stat);
    }
  }
}

// The error page of a download to a file is read to its end, and what it decodes to is not held.
TEST_F(HttpClientTest, HoldsLittleOfACompressedErrorPage) {
  constexpr size_t kDecoded = 256 << 20;
  const std::string gzip = Compress(std::string(kDecoded, '\0'), 31);
  HttpServer server;
  server.On("/zeros", Respond(404, gzip, "Content-Encoding: gzip\r\n"));
  TempDir folder;
  Session session(KIV_HTTP_METHOD_GET, server.Url("/zeros"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("zeros.bin").c_str());
  // Nothing is handed to a callback here, so a thread of the test's own samples the allocator.
  const size_t rest = AllocatedBytes();
  std::atomic<size_t> peak = rest;
  std::atomic<bool> done = false;
  std::thread sampler([&] {
    while (!done) {
      peak = std::max<size_t>(peak, AllocatedBytes());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_EQ(session.Run(), uint32_t{KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR});
  done = true;
  sampler.join();
  EXPECT_LT(peak - rest, size_t{8} << 20);
  uint64_t decoded = 0;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_DECODED_SIZE, &decoded);
  EXPECT_EQ(decoded, kDecoded);
}

}  // namespace
}  // namespace Kiv::Testing
