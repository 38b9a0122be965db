#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>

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

// Nor does a file put where a download's own file was make a success: the target keeps what it had, rather than
// take the other file in place of the one stored.
TEST_F(HttpClientTest, PlacesOnlyTheFileItStored) {
  TempDir folder;
  const std::string target = folder.Write("t.txt", "old");
  static std::string made, other;
  made.clear();
  other = folder.Write("other.txt", "theirs");
  Http::TestHooks::BeforeCreatingFile([](const std::string& path) { made = path; });
  HttpServer server;
  server.On("/r", Respond(200, "ours"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DATA,
      +[](KivHttpSession*, void*, uint64_t, const char*, int32_t) { std::rename(other.c_str(), made.c_str()); });
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE);
  Http::TestHooks::BeforeCreatingFile(nullptr);
  EXPECT_EQ(folder.Read("t.txt"), "old");
  EXPECT_EQ(ReadWholeFile(made), "theirs");
}

// A resume writes its target in place. Another download that replaces the target meanwhile takes the path from it: the
// resume's bytes then went to a file that no path leads to, and it fails rather than report the other's file as its
// own.
TEST_F(HttpClientTest, FailsAResumeWhoseTargetWasReplacedMeanwhile) {
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "the target existed" : "the target was missing");
    TempDir folder;
    const std::string target = existed ? folder.Write("t.txt", "0123") : folder.Path("t.txt");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TcpServer server([&, released](Peer& peer) {
      const std::string head = peer.ReadThrough("\r\n\r\n");
      if (head.starts_with("GET /second")) {
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond");
        return;
      }
      if (!head.starts_with("GET /first")) return;
      peer.Send(existed ? "HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n45"
                        : "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234");
      released.wait();
      peer.Send(existed ? "6789" : "56789");
    });
    Session first(KIV_HTTP_METHOD_GET, server.Url("/first"));
    kivHTTPSetOption(first, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(first, KIV_HTTP_OPTION_RESUME, 1);
    first_data.Watch(first);
    ASSERT_EQ(kivHTTPSendRequest(first), 0u);
    ASSERT_TRUE(first_data.Wait());
    Session second(KIV_HTTP_METHOD_GET, server.Url("/second"));
    kivHTTPSetOption(second, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    ASSERT_EQ(second.Run(), 0u);
    release.set_value();
    EXPECT_EQ(first.outcome.Wait(), uint32_t{KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE});
    EXPECT_EQ(folder.Read("t.txt"), "second");
  }
}

}  // namespace
}  // namespace Kiv::Testing
