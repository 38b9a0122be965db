/*
 * Runs HttpClient against a loopback server and checks its results, notifications, options,
 * downloads, start-up and shutdown. In the fixture tests a request usually goes out with one of
 * the Recorder's sinks, the test then runs the message loop, and the sink calls the Recorder,
 * whose lists are compared. Without a sink the call itself waits and returns the result. The
 * shutdown tests use no fixture, because they start and stop the client themselves. A sink keeps a
 * pointer to the object it reports to, so it is unbound before that object goes.
 */
#include "net/request/HttpClient.h"

#include <future>
#include <thread>

#include "net/kivHTTPClient/TestHooks.h"
#include "net/request/Fixture.h"
#include "platform/File.h"

namespace Kiv {
namespace {

using Testing::Respond;
using Testing::RunUntil;
using Testing::Silence;

/// Remembers what the client reported, and whether that came inside a call that the test made.
struct Recorder {
  // The two flags are only ever raised, so one event inside a call or on another thread is
  // remembered to the end of the test.
  void Note(std::string event) {
    inside_call |= calling;
    off_thread |= std::this_thread::get_id() != ui_thread;
    events.push_back(std::move(event));
  }
  void OnConnecting(HttpClient*, const char* url) { Note(std::string("connecting ") + url); }
  void OnConnected(HttpClient*, const char*) { Note("connected"); }
  void OnDownloadStart(HttpClient*, const char*, uint64_t start, uint64_t, uint64_t length) {
    Note("download start " + std::to_string(start) + " " + std::to_string(length));
  }
  void OnRedirect(HttpClient*, const char* location, const char*) { Note(std::string("redirect ") + location); }
  // Only the first piece, at offset 0, becomes an event, so the order of events can be compared
  // without knowing how the body is split. The bytes of every piece are joined in received.
  void OnData(HttpClient*, uint64_t offset, const char* data, int32_t length) {
    if (offset == 0) Note("data");
    received.append(data, length);
  }
  void OnProgress(HttpClient*, uint64_t done, uint64_t total) {
    Note("progress " + std::to_string(done) + "/" + std::to_string(total));
  }

  // The result goes to results and not to events. Completed counts these, and a second report for
  // the same request would add an entry that the comparisons catch.
  void OnComplete(HttpClient* client, uint32_t result) {
    results.push_back(result);
    inside_call |= calling;
    last_client = client;
  }

  // Carries the completion alone, for tests that compare only results. Both sinks hold a bare
  // pointer to this Recorder and must be unbound before it is destroyed.
  const RefPtr<CKivHttpClientSink<Recorder>> sink = RefPtr<CKivHttpClientSink<Recorder>>::Adopt(
      new CKivHttpClientSink<Recorder>(this, {.on_complete = &Recorder::OnComplete}));
  const RefPtr<CKivHttpClientSink<Recorder>> notified = RefPtr<CKivHttpClientSink<Recorder>>::Adopt(
      new CKivHttpClientSink<Recorder>(this, {.on_complete = &Recorder::OnComplete,
                                              .on_connecting = &Recorder::OnConnecting,
                                              .on_connected = &Recorder::OnConnected,
                                              .on_download_start = &Recorder::OnDownloadStart,
                                              .on_redirect = &Recorder::OnRedirect,
                                              .on_data = &Recorder::OnData,
                                              .on_progress = &Recorder::OnProgress}));
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<std::string> events;
  std::string received;
  bool off_thread = false;
  std::vector<uint32_t> results;
  // True only while the fixture's Get is inside the client. A report in that time raises
  // inside_call.
  bool calling = false;
  bool inside_call = false;
  HttpClient* last_client = nullptr;
};

class HttpClientTest : public Testing::RequestTest {
 protected:
  // Unbinds before anything is destroyed. The client goes next, then the Recorder, and only
  // afterwards does the base class run what is still posted; a report among that must find no
  // Recorder to call.
  ~HttpClientTest() override {
    recorder_.sink->Unbind();
    recorder_.notified->Unbind();
  }

  uint32_t Get(const std::string& path) {
    recorder_.calling = true;
    const uint32_t started = client_.Get(server_.Url(path).c_str(), 0, recorder_.sink.get());
    recorder_.calling = false;
    return started;
  }
  // Runs the loop until at least count results have come since the list was last cleared. A second
  // request in the same test therefore waits for 2.
  bool Completed(size_t count = 1) {
    return RunUntil([&] { return recorder_.results.size() >= count; });
  }

  Recorder recorder_;
  HttpClient client_;
};

TEST_F(HttpClientTest, TheAnswerIsMappedToAResultAndReportedOnceAfterTheCall) {
  // 402 shares the result of 401, while 500 and 503 differ. A reply that is not HTTP counts as
  // another failure, and a connection reset as a network failure.
  const std::pair<Testing::Reply, uint32_t> cases[] = {
      {Respond(200, "body"), kHttpSuccess},     {Respond(404), kHttpNotFound},
      {Respond(503), kHttpUnavailable},         {Respond(401), kHttpUnauthorized},
      {Respond(402), kHttpUnauthorized},        {Respond(500), kHttpOtherFailure},
      {{"garbage\r\n\r\n"}, kHttpOtherFailure}, {{"", Testing::Reply::Then::kReset}, kHttpNetworkFailure},
  };
  for (const auto& [reply, result] : cases) {
    server_.On("/x", reply);
    recorder_.results.clear();
    ASSERT_EQ(Get("/x"), 0u);
    EXPECT_FALSE(client_.IsCompleted());
    ASSERT_TRUE(Completed()) << reply.bytes;
    // A little more time for the loop, so that a second report would show up as an extra element.
    Testing::RunFor(std::chrono::milliseconds(50));
    EXPECT_THAT(recorder_.results, ElementsAre(result)) << reply.bytes;
    EXPECT_FALSE(recorder_.inside_call);
    EXPECT_EQ(recorder_.last_client, &client_);
    EXPECT_EQ(client_.IsSuccess(), result == kHttpSuccess);
  }
}

TEST_F(HttpClientTest, TheResponseIsReadableOnceCompleted) {
  server_.On("/a", Respond(200, "hello",
                           "Cache-Control: No-Cache, MAX-AGE=90, private\r\nX-Pad:   both  \r\nX-Count:  42 \r\n"
                           "Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\n"));
  ASSERT_EQ(Get("/a"), 0u);
  // The loop has not run since Get returned, so nothing of the response may be visible yet, even
  // if the server has already answered.
  EXPECT_EQ(client_.GetStatusCode(), 0u);
  uint32_t early = 1;
  EXPECT_FALSE(client_.GetHeaderInt("X-Count", early));
  // Starts at 1 to show that a failed call still writes 0.
  uint64_t decoded = 1;
  EXPECT_FALSE(client_.GetDecodedSize(decoded));
  EXPECT_EQ(decoded, 0u);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(client_.GetStatusCode(), 200u);
  EXPECT_EQ(client_.ParseMaxAge(), 90);
  // The date above in seconds since 1970 UTC: 16729 days of 86400 seconds, and 26880 for 07:28.
  EXPECT_EQ(client_.GetLastModified(), 1445412480);
  std::string value;
  // Names match without regard to case, and the spaces around the value are gone.
  EXPECT_TRUE(client_.GetHeader("x-pad", value, true));
  EXPECT_EQ(value, "both");
  EXPECT_FALSE(client_.GetHeader("X-None", value, true));
  const char* body = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(client_.GetBody(body, length));
  EXPECT_EQ(std::string(body, length), "hello");
  EXPECT_EQ(client_.GetUrl(), server_.Url("/a"));
  std::string path;
  EXPECT_FALSE(client_.GetLocalPath(path));
  uint32_t number = 0;
  EXPECT_TRUE(client_.GetHeaderInt("X-Count", number));
  EXPECT_EQ(number, 42u);
  EXPECT_FALSE(client_.GetHeaderInt("X-None", number));
  uint64_t size = 0;
  EXPECT_TRUE(client_.GetContentLength(size));
  EXPECT_EQ(size, 5u);
  EXPECT_TRUE(client_.GetDecodedSize(size));
  EXPECT_EQ(size, 5u);

  // The same client is used again with a response that has neither header. Both values must be 0,
  // not left over from the first response.
  server_.On("/b", Respond(200, "x"));
  ASSERT_EQ(Get("/b"), 0u);
  ASSERT_TRUE(Completed(2));
  EXPECT_EQ(client_.ParseMaxAge(), 0);
  EXPECT_EQ(client_.GetLastModified(), 0);
}

TEST_F(HttpClientTest, NumbersBeyondTheirRangeGiveItsNearestEnd) {
  // 99999999999 is above both INT32_MAX, 2147483647, and UINT32_MAX, 4294967295. Reading it still
  // succeeds and gives the limit.
  server_.On("/a", Respond(200, "", "Cache-Control: max-age=99999999999\r\nX-Big: 99999999999\r\nX-Minus: -5\r\n"));
  server_.On("/b", Respond(200, "", "Cache-Control: max-age=-99999999999\r\n"));
  ASSERT_EQ(Get("/a"), 0u);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(client_.ParseMaxAge(), INT32_MAX);
  uint32_t number = 0;
  EXPECT_TRUE(client_.GetHeaderInt("X-Big", number));
  EXPECT_EQ(number, UINT32_MAX);
  // A minus sign counts back from the top, as the C library's unsigned conversion does.
  EXPECT_TRUE(client_.GetHeaderInt("X-Minus", number));
  EXPECT_EQ(number, UINT32_MAX - 4);
  ASSERT_EQ(Get("/b"), 0u);
  ASSERT_TRUE(Completed(2));
  EXPECT_EQ(client_.ParseMaxAge(), INT32_MIN);
}

TEST_F(HttpClientTest, ASecondRequestEndsTheFirstWhichIsNeverReported) {
  server_.On("/slow", Silence());
  server_.On("/fast", Respond(200, "fast"));
  ASSERT_EQ(Get("/slow"), 0u);
  // Waits until the server has the first request, so that the second one replaces a request under
  // way and not one still to be sent.
  ASSERT_TRUE(Served(1));
  ASSERT_EQ(Get("/fast"), 0u);
  ASSERT_TRUE(Completed());
  Testing::RunFor(std::chrono::milliseconds(100));
  EXPECT_THAT(recorder_.results, ElementsAre(kHttpSuccess));

  // Cancel and destruction end a request just as silently.
  ASSERT_EQ(Get("/slow"), 0u);
  client_.Cancel();
  {
    // Destroyed at the end of this block with its request unanswered. The sink lives on, so a
    // report would be recorded.
    HttpClient other;
    other.Get(server_.Url("/slow").c_str(), 0, recorder_.sink.get());
  }
  EXPECT_FALSE(client_.IsCompleted());
  // The loop ends those two before it takes this one.
  HttpClient after;
  ASSERT_EQ(after.Get(server_.Url("/fast").c_str(), 0, recorder_.sink.get()), 0u);
  ASSERT_TRUE(Completed(2));
  Testing::RunFor(std::chrono::milliseconds(50));
  // One entry from before and one from the last client; the two ended requests have added none.
  EXPECT_THAT(recorder_.results, ElementsAre(kHttpSuccess, kHttpSuccess));
  EXPECT_EQ(recorder_.last_client, &after);
}

TEST_F(HttpClientTest, OptionsGoWithTheNextRequestOnlyAndValuesAreNeverFormats) {
  server_.On("/", Respond(200));
  // Used as a format, this text would read arguments that do not exist, and %n would write through
  // one. It has to reach the server unchanged.
  client_.AddHeader("X-Percent", "%s%d%n");
  client_.AddHeader("", "ignored");
  client_.AddHeader("X-Null", nullptr);
  client_.SetCookie("a=1");
  client_.SetUserAgent("tester");
  ASSERT_EQ(Get("/"), 0u);
  ASSERT_TRUE(Completed());
  ASSERT_EQ(Get("/"), 0u);
  ASSERT_TRUE(Completed(2));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("X-Percent"), "%s%d%n");
  EXPECT_EQ(requests[0].Header("X-Null"), "");
  EXPECT_THAT(requests[0].Header("Cookie").value_or(""), HasSubstr("a=1"));
  EXPECT_EQ(requests[1].Header("X-Percent"), std::nullopt);
  EXPECT_EQ(requests[1].Header("Cookie"), std::nullopt);
  // The user agent belongs to the client.
  EXPECT_EQ(requests[1].Header("User-Agent"), "tester");

  EXPECT_EQ(client_.Get("", 0, recorder_.sink.get()), uint32_t(KIV_HTTP_ERROR_CODE_INVALID_ARG));
  EXPECT_EQ(client_.Get(nullptr, 0, recorder_.sink.get()), uint32_t(KIV_HTTP_ERROR_CODE_INVALID_ARG));
}

TEST_F(HttpClientTest, NotificationsThatTheMaskAsksForReachTheSinkOnTheUiThread) {
  const std::string body(200000, 'b');
  server_.On("/from", Respond(302, "", "Location: /to\r\n"));
  server_.On("/to", Respond(200, body));
  // Each bit goes with a handler in notified. Completion has no bit here and is still reported.
  client_.SetNotifyMask(HttpClient::kNotifyConnecting | HttpClient::kNotifyConnected |
                        HttpClient::kNotifyDownloadStart | HttpClient::kNotifyRedirect | HttpClient::kNotifyData |
                        HttpClient::kNotifyProgress);
  const std::string url = server_.Url("/from");
  ASSERT_EQ(client_.Get(url.c_str(), 0, recorder_.notified.get()), 0u);
  ASSERT_TRUE(Completed());
  const std::vector<std::string>& events = recorder_.events;
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "connecting " + url);
  EXPECT_THAT(events, Contains("connected"));
  EXPECT_THAT(events, Contains("redirect " + server_.Url("/to")));
  // Once, for the body that is wanted, before its first piece.
  EXPECT_THAT(events, Contains("download start 0 200000").Times(1));
  EXPECT_LT(std::ranges::find(events, "download start 0 200000"), std::ranges::find(events, "data"));
  // The first piece reports progress, with the length that the answer announced.
  EXPECT_THAT(events, Contains(AllOf(StartsWith("progress "), EndsWith("/200000"))));
  EXPECT_FALSE(recorder_.off_thread);
  EXPECT_FALSE(recorder_.inside_call);
  EXPECT_EQ(recorder_.received, body);
  // What the sink is shown is also kept.
  const char* kept = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(client_.GetBody(kept, length));
  EXPECT_EQ(std::string_view(kept, length), body);
}

TEST_F(HttpClientTest, ALengthThatTheServerOnlyClaimsReservesNoMoreThanItCanHold) {
  // A terabyte announced, three bytes sent: the body kept for the sink grows from what arrives.
  server_.On("/huge", {"HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc", Testing::Reply::Then::kClose});
  client_.SetNotifyMask(HttpClient::kNotifyData);
  ASSERT_EQ(client_.Get(server_.Url("/huge").c_str(), 0, recorder_.notified.get()), 0u);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(recorder_.received, "abc");
  // Three bytes arrived of 1099511627776, so the request must not count as a success although the
  // pieces were delivered.
  EXPECT_NE(recorder_.results.at(0), uint32_t(kHttpSuccess));
}

TEST_F(HttpClientTest, WithoutASinkTheSendWaitsForTheResult) {
  server_.On("/a", Respond(200, "sync"));
  server_.On("/gone", Respond(404));
  // No loop is run by the test here: the call returns only when the request is over, with the same
  // mapped result that a sink would get.
  EXPECT_EQ(client_.Get(server_.Url("/a").c_str(), 0, nullptr), uint32_t(kHttpSuccess));
  EXPECT_TRUE(client_.IsCompleted());
  const char* body = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(client_.GetBody(body, length));
  EXPECT_EQ(std::string(body, length), "sync");
  EXPECT_EQ(client_.Get(server_.Url("/gone").c_str(), 0, nullptr), uint32_t(kHttpNotFound));
}

TEST_F(HttpClientTest, APostSendsItsBodyOrItsForm) {
  server_.On("/p", Respond(200, "ok"));
  const std::string url = server_.Url("/p");
  EXPECT_EQ(client_.Post(url.c_str(), "raw", 3, nullptr), uint32_t(kHttpSuccess));
  // A body of length 0 gives way to the form.
  client_.AddFormField("a", "1 2");
  EXPECT_EQ(client_.Post(url.c_str(), "ignored", 0, nullptr), uint32_t(kHttpSuccess));
  // A file, and a form with a file's worth of data in it.
  const std::string upload = cache_dir_.Write("upload.txt", "from a file");
  EXPECT_EQ(client_.PostFile(url.c_str(), upload.c_str(), nullptr), uint32_t(kHttpSuccess));
  client_.AddFormField("f", "v");
  client_.AddFormData("d", "bytes", 5, "d.bin");
  // A part without a name is dropped; the last check below looks for its text.
  client_.AddFormData("", "ignored", 7, nullptr);
  EXPECT_EQ(client_.PostForm(url.c_str(), nullptr), uint32_t(kHttpSuccess));

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].Method(), "POST");
  EXPECT_EQ(requests[0].body, "raw");
  EXPECT_THAT(requests[1].body, HasSubstr("a=1"));
  EXPECT_EQ(requests[2].body, "from a file");
  EXPECT_THAT(requests[3].body,
              AllOf(HasSubstr("name=\"d\"; filename=\"d.bin\""), HasSubstr("bytes"), Not(HasSubstr("ignored"))));
}

TEST_F(HttpClientTest, ASessionThatTakesTooLongEndsWithItsOwnResult) {
  server_.On("/silent", Silence());
  // The server never answers, so this limit is what ends the request. It gives a result of its
  // own, apart from a network failure.
  client_.SetTimeout(100);
  ASSERT_EQ(Get("/silent"), 0u);
  ASSERT_TRUE(Completed());
  EXPECT_THAT(recorder_.results, ElementsAre(kHttpSessionTimeout));
}

TEST_F(HttpClientTest, AFileDownloadThatFailsItsDigestIsDeleted) {
  server_.On("/f", Respond(200, "content"));
  const std::string url = server_.Url("/f"), target = cache_dir_.Path("target");
  // The MD5 of "content".
  const uint8_t right[16] = {0x9a, 0x03, 0x64, 0xb9, 0xe9, 0x9b, 0xb4, 0x80,
                             0xdd, 0x25, 0xe1, 0xf0, 0x28, 0x4c, 0x85, 0x55};
  client_.SetExpectedMd5(right);
  EXPECT_EQ(client_.GetToFile(url.c_str(), 0, target.c_str(), nullptr), uint32_t(kHttpSuccess));
  uint8_t md5[16];
  EXPECT_TRUE(client_.HasMd5(md5));
  EXPECT_EQ(cache_dir_.Read("target"), "content");

  uint8_t wrong[16] = {1};
  client_.SetExpectedMd5(wrong);
  // The target still holds the good file from the first download. It is gone afterwards: a
  // mismatch leaves nothing at the path.
  EXPECT_EQ(client_.GetToFile(url.c_str(), 0, target.c_str(), nullptr), uint32_t(kHttpMd5Mismatch));
  EXPECT_FALSE(cache_dir_.Has("target"));

  // Without a path the body goes to a free name in the download folder.
  EXPECT_EQ(client_.GetToFile(url.c_str(), 0, "", nullptr), uint32_t(kHttpSuccess));
  // The download just made succeeded without a new digest, so the wrong one applied only to the
  // request before it.
  std::string path;
  ASSERT_TRUE(client_.GetLocalPath(path));
  EXPECT_THAT(path, StartsWith(cache_dir_.Path()));
  EXPECT_EQ(Testing::ReadWholeFile(path), "content");
}

}  // namespace
}  // namespace Kiv

namespace Kiv {
namespace {

TEST_F(HttpClientTest, TheProcessSettingsGoToTheClient) {
  server_.On("/a", Respond(200, "a"));
  EXPECT_FALSE(HttpClient::SetDefaultProxy(nullptr));
  // A proxy where nobody listens: requests now go there, and fail.
  const KivHttpProxyInfo nowhere{.type = KIV_HTTP_PROXY_HTTP, .host = "127.0.0.1", .port = 1};
  ASSERT_TRUE(HttpClient::SetDefaultProxy(&nowhere));
  ASSERT_EQ(Get("/a"), 0u);
  ASSERT_TRUE(Completed());
  // A proxy of type none takes the default away again, and the next request goes straight to the
  // server.
  const KivHttpProxyInfo none{.type = KIV_HTTP_PROXY_NONE};
  ASSERT_TRUE(HttpClient::SetDefaultProxy(&none));
  ASSERT_EQ(Get("/a"), 0u);
  ASSERT_TRUE(Completed(2));
  EXPECT_THAT(recorder_.results, ElementsAre(kHttpNetworkFailure, kHttpSuccess));
  // Both requests asked for the same page, but the first went to the dead proxy and never reached
  // the server.
  EXPECT_EQ(server_.Requests().size(), 1u);

  const auto folder = [] {
    char text[512] = {};
    int32_t size = sizeof text;
    kivHTTPGetDownloadDirectory(text, &size);
    return std::string(text);
  };
  const std::string before = folder();
  EXPECT_FALSE(HttpClient::SetDownloadDirectory(nullptr));
  EXPECT_FALSE(HttpClient::SetDownloadDirectory(""));
  EXPECT_EQ(folder(), before);
  const std::string other = cache_dir_.Path("other");
  ASSERT_TRUE(HttpClient::SetDownloadDirectory(other.c_str()));
  // The path is stored with a slash at its end, and the folder exists although the test only named
  // it.
  EXPECT_EQ(folder(), other + "/");
  EXPECT_TRUE(Platform::DirectoryExists(other));

  EXPECT_TRUE(HttpClient::SetUseThirdLSP(true));
  EXPECT_TRUE(HttpClient::SetUseThirdLSP(false));
}

// Says when the worker has a piece, which it then waits to hand to the UI thread, and counts what the UI thread shows.
struct PieceWaiter {
  // Runs on the worker. A promise can be set only once and throws the second time, so later pieces
  // skip it.
  void OnDataDirect(HttpClient*, uint64_t, const char*, int32_t) {
    if (!std::exchange(reached, true)) arrived.set_value();
  }
  void OnData(HttpClient*, uint64_t, const char*, int32_t) { ++shown; }
  // The sink points back at this object, so the caller unbinds it while the waiter still exists.
  RefPtr<CKivHttpClientSink<PieceWaiter>> Sink() {
    return RefPtr<CKivHttpClientSink<PieceWaiter>>::Adopt(new CKivHttpClientSink<PieceWaiter>(
        this, {.on_data = &PieceWaiter::OnData, .on_data_direct = &PieceWaiter::OnDataDirect}));
  }
  std::promise<void> arrived;
  bool reached = false;  // The worker's own.
  int shown = 0;
};

TEST(HttpClientShutdownTest, ShuttingDownDoesNotWaitForANotificationThatWaitsForTheUiThread) {
  ThreadSyncHelper::Init();
  ASSERT_TRUE(HttpClientStartup());
  EXPECT_TRUE(HttpClientIsStarted());
  Testing::HttpServer server;
  server.On("/big", Respond(200, std::string(100000, 'x')));
  // The worker says when it has a piece, and then waits to hand it to the UI thread, which is busy shutting down.
  PieceWaiter waiter;
  const auto sink = waiter.Sink();
  {
    HttpClient client;
    client.SetNotifyMask(HttpClient::kNotifyData | HttpClient::kNotifyDataDirect);
    ASSERT_EQ(client.Get(server.Url("/big").c_str(), 0, sink.get()), 0u);
    // This wait does not run the loop. The worker therefore gets past its direct notification but
    // cannot have the next one handled here.
    ASSERT_EQ(waiter.arrived.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    // Called on the thread that the worker is waiting for; it can return only because the worker
    // gives up.
    EXPECT_EQ(HttpClientShutdown(), 0u);
    EXPECT_FALSE(HttpClientIsStarted());
  }
  // What the worker left for the UI thread finds its request gone.
  Testing::RunPending();
  EXPECT_EQ(waiter.shown, 0);
  sink->Unbind();
}

// A host stops the client with kivHTTPShutdown, from its UI thread, which handles no message until that returns. A
// worker that waits to hand a notification to the UI thread gives up once the client begins to stop, or the two would
// wait on each other. Here this thread is the UI thread, busy while another one shuts down.
TEST(HttpClientShutdownTest, TheInterfacesShutdownDoesNotWaitForANotificationThatWaitsForTheUiThread) {
  ThreadSyncHelper::Init();
  ASSERT_EQ(kivHTTPStartup(), 0u);
  Testing::HttpServer server;
  server.On("/big", Respond(200, std::string(100000, 'x')));
  PieceWaiter waiter;
  const auto sink = waiter.Sink();
  {
    HttpClient client;
    client.SetNotifyMask(HttpClient::kNotifyData | HttpClient::kNotifyDataDirect);
    ASSERT_EQ(client.Get(server.Url("/big").c_str(), 0, sink.get()), 0u);
    ASSERT_EQ(waiter.arrived.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    // Shuts down on a second thread. The future of async waits for that thread when it is
    // destroyed, so the branch below is needed for the test to end if the shutdown hangs.
    auto stopped = std::async(std::launch::async, [] { return kivHTTPShutdown(); });
    const bool returned = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    // Otherwise the UI thread lets the worker through, so that the test ends.
    if (!returned) {
      EXPECT_TRUE(
          Testing::RunUntil([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    }
  }
  Testing::RunPending();
  EXPECT_EQ(waiter.shown, 0);
  sink->Unbind();
}

TEST(HttpClientShutdownTest, AFailedStartUpIsTriedAgainByTheNextUser) {
  ThreadSyncHelper::Init();
  Http::TestHooks::FailNextLoopStart();
  EXPECT_FALSE(HttpClientStartup());
  EXPECT_FALSE(HttpClientIsStarted());
  ASSERT_TRUE(HttpClientStartup());
  EXPECT_TRUE(HttpClientIsStarted());
  // Serves as a probe of the interface: it gives 0 while the client runs and the not-initialized
  // code once it has stopped.
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), 0u);
  // The failed start left no count behind in the interface either, so one shutdown stops the client.
  EXPECT_EQ(HttpClientShutdown(), 0u);
  EXPECT_FALSE(HttpClientIsStarted());
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
}

TEST(HttpClientShutdownTest, AShutdownWithoutAUserLeavesTheNextStartUpToStartTheClient) {
  ThreadSyncHelper::Init();
  // There is nothing to stop, and the call still succeeds. Had it been counted, the start-up below
  // would only make up for it and leave the client stopped.
  EXPECT_EQ(HttpClientShutdown(), 0u);
  EXPECT_FALSE(HttpClientIsStarted());
  ASSERT_TRUE(HttpClientStartup());
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), 0u);
  EXPECT_EQ(HttpClientShutdown(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
}

TEST(HttpClientSinkTest, UnbindingWhileAWorkerForwardsLetsAtMostTheCallUnderWayThrough) {
  struct Owner {
    void OnData(HttpClient*, uint64_t, const char*, int32_t) { ++calls; }
    std::atomic<int> calls = 0;
  } owner;
  const auto sink =
      RefPtr<CKivHttpClientSink<Owner>>::Adopt(new CKivHttpClientSink<Owner>(&owner, {.on_data = &Owner::OnData}));
  // Set after the first call, so that Unbind comes once the worker has begun forwarding.
  std::atomic<bool> forwarding = false;
  std::thread worker([&] {
    for (int i = 0; i < 20000; ++i) {
      sink->OnData(nullptr, 0, "x", 1);
      forwarding = true;
    }
  });
  while (!forwarding) std::this_thread::yield();
  sink->Unbind();
  // A call that had passed into the sink before Unbind may raise the count after this read. That
  // is the one extra call allowed below.
  const int at_unbind = owner.calls;
  // The worker is over before the final count is read and before owner, on this stack, goes away.
  worker.join();
  EXPECT_LE(owner.calls, at_unbind + 1);
}

}  // namespace
}  // namespace Kiv
