#include <cstdio>

#include "net/http/ClientFixture.h"

// What only POSIX files allow: a file that changes while the client holds it open.
namespace Kiv::Testing {
namespace {

TEST_F(HttpClientTest, SendsTheAnnouncedLengthOfAFileThatChanges) {
  TempDir folder;
  const std::string content = Bytes(50000);
  static std::string path;
  static int change;
  path = folder.Write("up.bin", content);
  const auto upload = [](KivHttpSession* s) {
    kivHTTPSetOption(s, KIV_HTTP_OPTION_UPLOAD_FILE, path.c_str());
    // The header is written first, after the size was taken; then the file changes.
    kivHTTPSetOption(
        s, KIV_HTTP_OPTION_ON_UPLOAD_PROGRESS,
        +[](KivHttpSession*, void*, uint64_t sent, const char*, int32_t, uint64_t) {
          if (sent != 0) return;
          std::FILE* file = std::fopen(path.c_str(), change > 0 ? "ab" : "wb");
          if (!file) return;
          if (change > 0) std::fputs("grown", file);
          std::fclose(file);
          change *= 2;
        });
  };
  HttpServer server;
  server.On("/r", Respond(200));
  change = 1;
  Session grown(KIV_HTTP_METHOD_POST, server.Url("/r"));
  upload(grown);
  ASSERT_EQ(grown.Run(), 0u);
  EXPECT_EQ(change, 2) << "The file could not be changed";
  EXPECT_EQ(server.Requests().at(0).body, content);
  change = -1;
  Session shrunk(KIV_HTTP_METHOD_POST, server.Url("/r"));
  upload(shrunk);
  EXPECT_EQ(shrunk.Run(), KIV_HTTP_ERROR_CODE_FAIL_READ_UPLOAD_FILE);
  EXPECT_EQ(change, -2) << "The file could not be changed";
}

}  // namespace
}  // namespace Kiv::Testing
