#include <cstdio>

#include "net/http/ClientFixture.h"
#include "net/kivHTTPClient/TestHooks.h"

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

// Another file put where a download's own file was, while it runs, stays when the download fails.
TEST_F(HttpClientTest, RemovesOnlyTheFileItMadeWhenSavingFails) {
  TempDir folder;
  ASSERT_EQ(kivHTTPSetDownloadDirectory(folder.Path("down").c_str()), 0u);
  static std::string made, other;
  made.clear();
  other = folder.Write("other.txt", "theirs");
  Http::TestHooks::BeforeCreatingFile([](const std::string& path) { made = path; });
  TcpServer server([](Peer& peer) {
    if (peer.ReadThrough("\r\n\r\n").empty()) return;
    peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nours");
  });
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r.txt"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_SAVE_TO_FILE, 1);
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DATA,
      +[](KivHttpSession*, void*, uint64_t, const char*, int32_t) { std::rename(other.c_str(), made.c_str()); });
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_RECV);
  Http::TestHooks::BeforeCreatingFile(nullptr);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(ReadWholeFile(made), "theirs");
}

}  // namespace
}  // namespace Kiv::Testing
