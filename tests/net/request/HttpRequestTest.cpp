/*
 * Checks HTTP requests end to end: tests give a local server its answers, start requests, run the
 * loop until they have reported, and then look at the answer, at what the server received and at
 * the cache's database. Completions arrive while the loop runs, so a test has to wait before it
 * reads a result. Where timing matters, a gate holds the server's answer back until the requests
 * are set up. The server, the cache folder and the database come from the fixture; the last test
 * does without it to see how a failed start is reported.
 */
#include "net/request/HttpRequest.h"

#include "net/request/Fixture.h"
#include "net/storage/HttpCache.h"

namespace Kiv {
namespace {

using Testing::Gate;
using Testing::ReceivedRequest;
using Testing::Respond;
using Testing::RunFor;
using Testing::RunPending;
using Testing::RunUntil;
using namespace std::chrono_literals;

// Ends in a line break, so it can follow another header line. Without a max-age beside it, an
// answer is kept but asked about again on the next GET.
constexpr const char* kModified = "Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\n";

/// A request, and what it reported.
struct Request : Weakable {
  // The members below are initialised before this body runs, so request is already set here.
  Request() { request->completed.Connect<&Request::Done>(this); }
  // inside_call is sticky: one report during Get leaves it true for the rest of the object's life.
  void Done() {
    ++completions;
    inside_call |= calling;
  }

  // Marks the span of the call for Done. Starts made directly on request, such as a Post, are not
  // watched this way.
  void Get(const std::string& url, bool async = true) {
    calling = true;
    request->Get(url.c_str(), async);
    calling = false;
  }
  // Counts from construction, so a reused object waits for 2, then 3. It returns as soon as the
  // count is reached; showing that no further report follows takes a RunFor afterwards.
  bool Completed(int count = 1) {
    return RunUntil([&] { return completions >= count; });
  }
  // Names the type itself, so the body comes back as text even where the server declared none.
  std::string Body() const { return request->GetData("text/plain").GetString(); }

  const RefPtr<HttpRequest> request = MakeRef<HttpRequest>();
  int completions = 0;
  bool calling = false;
  bool inside_call = false;
};

class HttpRequestTest : public Testing::RequestTest {
 protected:
  size_t RequestCount() const { return server_.Requests().size(); }
};

TEST_F(HttpRequestTest, AGetEndsUpInAFileOfItsOwnAndIsReportedOnceAfterTheCall) {
  server_.On("/a", Respond(200, R"({"n": 1})", "Content-Type: Application/JSON; charset=utf-8\r\n"));
  Request get;
  get.Get(server_.Url("/a"));
  EXPECT_FALSE(get.request->IsCompleted());
  ASSERT_TRUE(get.Completed());
  // Gives a second, unwanted report time to arrive. Without this the count below would merely show
  // that the wait stopped at the first one.
  RunFor(100ms);
  EXPECT_EQ(get.completions, 1);
  EXPECT_FALSE(get.inside_call);
  EXPECT_TRUE(get.request->IsSuccess());
  EXPECT_EQ(get.request->GetStatusCode(), 200u);
  // The name is found regardless of case, while the value keeps the case the server sent.
  EXPECT_EQ(get.request->GetHeader("content-type"), "Application/JSON; charset=utf-8");
  EXPECT_EQ(get.request->GetData({}), Json(R"({"n": 1})"));
  const std::string path = get.request->GetCachePath();
  EXPECT_THAT(path, StartsWith("cache:hc_"));
  // Dropping the 6 characters of "cache:" leaves the file's name within the download folder.
  EXPECT_EQ(get.request->GetLocalCachePath(), cache_dir_.Path(path.substr(6)));
  EXPECT_EQ(cache_dir_.Read(path.substr(6)), R"({"n": 1})");

  // Each GET has a file of its own.
  get.Get(server_.Url("/a"));
  // The answer carries no cache headers, so the second GET is downloaded again rather than served
  // from the first file.
  ASSERT_TRUE(get.Completed(2));
  EXPECT_NE(get.request->GetCachePath(), path);
}

TEST_F(HttpRequestTest, AFailureIsReportedWithoutAnAnswer) {
  server_.On("/gone", Respond(404, "missing"));
  // Three kinds of failure: a 404 that has a body, an https URL, and a path without a handler. The
  // body "missing" must not show up as data.
  for (const std::string& url : {server_.Url("/gone"), std::string("https://127.0.0.1/"), server_.Url("/none")}) {
    Request get;
    get.Get(url);
    ASSERT_TRUE(get.Completed()) << url;
    RunFor(50ms);
    EXPECT_EQ(get.completions, 1);
    EXPECT_FALSE(get.inside_call);
    EXPECT_FALSE(get.request->IsSuccess());
    EXPECT_TRUE(get.request->GetData({}).IsNull());
    EXPECT_EQ(get.request->GetCachePath(), "");
  }
}

TEST_F(HttpRequestTest, BodiesAreTakenForWhatTheirTypeSays) {
  const struct {
    const char* type;
    const char* body;
    KivData expected;
  } cases[] = {
      {"text/x-json", "\xEF\xBB\xBF[1, 2]", Json("[1, 2]")},
      {"TEXT/XML", "<a b=\"1\"/>", KivData::FromText("<a b=\"1\"/>", KivDataFormat::kXml)},
      {"text/plain", "[1]", KivData("[1]")},
      {"image/png", "\x89PNG", KivData("\x89PNG")},
  };
  // The BOM before the JSON is dropped, types match in capitals too, and "[1]" sent as plain text
  // stays a string although it would parse as an array. No cache headers are sent, so each round
  // really fetches /b.
  for (const auto& [type, body, expected] : cases) {
    server_.On("/b", Respond(200, body, std::string("Content-Type: ") + type + "\r\n"));
    Request get;
    get.Get(server_.Url("/b"));
    ASSERT_TRUE(get.Completed());
    EXPECT_EQ(get.request->GetData({}), expected) << type;
  }
  // The caller's type wins when it names one that is known.
  EXPECT_EQ(HttpBase::ClassifyContentType("application/json;x"), HttpBase::kJson);
  // The subtype alone does not decide: text/x-json counts as JSON above, image/json does not.
  EXPECT_EQ(HttpBase::ClassifyContentType("image/json"), HttpBase::kOther);
}

TEST_F(HttpRequestTest, OptionsGoWithTheNextRequestInTheOrderOfTheirNames) {
  server_.On("/o", Respond(200));
  Request request;
  request.request->SetHeader("X-B", "1");
  request.request->SetHeader("X-A", "first");
  // Replaces the value set just before. The "%s" has to reach the server unchanged, which would
  // fail if the value were used as a format string.
  request.request->SetHeader("X-A", "%s");
  request.request->SetHeader("", "ignored");
  request.request->SetCookie("c=1");
  request.request->Post(server_.Url("/o").c_str(), Json(R"({"k": [1, "two"]})"), true);
  ASSERT_TRUE(request.Completed());
  request.Get(server_.Url("/o"));
  ASSERT_TRUE(request.Completed(2));

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string& head = requests[0].head;
  // X-B was set first, yet X-A leads: the order is that of the names, not of the calls.
  EXPECT_LT(head.find("X-A: %s\r\n"), head.find("X-B: 1\r\n"));
  EXPECT_EQ(head.find("first"), std::string::npos);
  EXPECT_THAT(requests[0].Header("Cookie").value_or(""), HasSubstr("c=1"));
  EXPECT_EQ(requests[0].Method(), "POST");
  // Compared as parsed values, so the spacing of the sent text does not matter.
  EXPECT_EQ(Json(requests[0].body), Json(R"({"k": [1, "two"]})"));
  // The first request used the options up; a caller who wants them again has to set them again.
  EXPECT_EQ(requests[1].Header("X-A"), std::nullopt);
  EXPECT_EQ(requests[1].Header("Cookie"), std::nullopt);
}

TEST_F(HttpRequestTest, CachePathsNameFilesInTheDownloadFolder) {
  char folder[512];
  int32_t size = sizeof folder;
  ASSERT_EQ(kivHTTPGetDownloadDirectory(folder, &size), 0u);
  // Plain joining works because the folder is reported with its separator at the end. The long
  // folder below is set without one, and gets it added.
  EXPECT_EQ(ResolveCachePath("cache:hc_1f"), std::string(folder) + "hc_1f");
  EXPECT_EQ(MakeCacheUrl(ResolveCachePath("cache:sub/hc_2")), "cache:sub/hc_2");
  EXPECT_EQ(ResolveCachePath("storage:hc_1f"), "");
  EXPECT_EQ(MakeCacheUrl(""), "");

  // A folder whose names take three bytes a letter is longer in bytes than the file system counts it.
  std::string name;
  // 85 letters of 3 bytes make a name of 255 bytes, the limit on common Linux file systems. Two
  // such names and a slash take 511 bytes but just 171 letters, so a length check or buffer that
  // mixes up the two units would show here.
  for (int i = 0; i < 85; ++i) name += "\xe9\x9b\xaa";
  const std::string long_folder = cache_dir_.Path(name + "/" + name);
  ASSERT_EQ(kivHTTPSetDownloadDirectory(long_folder.c_str()), 0u);
  EXPECT_EQ(ResolveCachePath("cache:hc_1f"), long_folder + "/hc_1f");
  EXPECT_EQ(MakeCacheUrl(long_folder + "/hc_1f"), "cache:hc_1f");
}

TEST_F(HttpRequestTest, GetsThatAreAlikeShareOneDownload) {
  Gate gate;
  // Keeps the first download running while the others start. If it could end earlier, the second
  // GET would have nothing to share.
  server_.On("/s", gate.Then(Respond(200, "shared")));
  Request first, second, other_header, post;
  first.Get(server_.Url("/s"));
  second.Get(server_.Url("/s"));
  other_header.request->SetHeader("X-Who", "me");
  other_header.Get(server_.Url("/s"));
  post.request->PostText(server_.Url("/s").c_str(), "body", true);
  // Four starts make three requests: the two plain GETs share one, while the extra header and the
  // POST each need their own.
  ASSERT_TRUE(server_.WaitForRequests(3));
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return first.completions && second.completions && other_header.completions; }));
  ASSERT_TRUE(post.Completed());
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(std::ranges::count_if(requests, [](auto& r) { return r.Method() == "POST"; }), 1);
  EXPECT_EQ(first.request->GetCachePath(), second.request->GetCachePath());
  EXPECT_EQ(second.Body(), "shared");
  EXPECT_NE(other_header.request->GetCachePath(), first.request->GetCachePath());
  EXPECT_EQ(post.Body(), "shared");

  // Once that has ended, a GET starts afresh.
  first.Get(server_.Url("/s"));
  // Nothing was cached, so the new GET brings the server's count from 3 to 4.
  ASSERT_TRUE(first.Completed(2));
  EXPECT_EQ(RequestCount(), 4u);
}

TEST_F(HttpRequestTest, AFreshCacheHitOpensNoConnection) {
  server_.On("/c", Respond(200, "cached", "Cache-Control: max-age=60\r\n"));
  Request get;
  get.Get(server_.Url("/c"));
  ASSERT_TRUE(get.Completed());
  const std::string path = get.request->GetCachePath();
  // Compared again after the hit. The request count alone would not reveal a connection opened
  // without a request on it.
  const int connections = server_.ConnectionCount();

  Request hit;
  hit.Get(server_.Url("/c"));
  // Even a hit, whose answer is already on disk, is reported after the call, so callers see one
  // order of events.
  EXPECT_FALSE(hit.request->IsCompleted());
  ASSERT_TRUE(hit.Completed());
  EXPECT_FALSE(hit.inside_call);
  EXPECT_TRUE(hit.request->IsSuccess());
  EXPECT_EQ(hit.request->GetStatusCode(), 200u);
  // A hit answers with status 200 and the file, but without the headers of the stored answer.
  EXPECT_EQ(hit.request->GetHeader("Cache-Control"), "");
  EXPECT_EQ(hit.request->GetCachePath(), path);
  EXPECT_EQ(hit.Body(), "cached");
  EXPECT_EQ(RequestCount(), 1u);
  EXPECT_EQ(server_.ConnectionCount(), connections);

  // An entry whose file has changed size is fetched again, unconditionally.
  cache_dir_.Write(path.substr(6), "cut");
  hit.Get(server_.Url("/c"));
  ASSERT_TRUE(hit.Completed(2));
  ASSERT_EQ(RequestCount(), 2u);
  EXPECT_EQ(server_.Requests()[1].Header("If-Modified-Since"), std::nullopt);
}

TEST_F(HttpRequestTest, TheCacheAlsoAnswersAGetIntoMemory) {
  // Keeps the events, and with them the stubs through which the answers are read. It is passed by
  // address, so it has to outlive its tasks; the test waits for both.
  struct Listener : IHttpTaskMgrCallback {
    void OnTaskComplete(const HttpTaskEvent& event) override { events.push_back(event); }
    std::vector<HttpTaskEvent> events;
  } listener;
  server_.On("/m", Respond(200, "memory", "Cache-Control: max-age=60\r\n"));
  CHttpTaskMgr& manager = CHttpTaskMgr::GetInstance();
  const std::string url = server_.Url("/m");
  uint32_t id = 0;
  ASSERT_EQ(manager.AddTask(url.c_str(), nullptr, nullptr, 0, &listener, id), 0u);
  ASSERT_TRUE(RunUntil([&] { return listener.events.size() == 1; }));
  const char* body = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(listener.events[0].stub->GetBody(body, length));
  EXPECT_EQ(std::string_view(body, length), "memory");
  // Kept in memory, the answer has no file for the cache.
  EXPECT_THAT(CacheFile().Run("SELECT url FROM http_cache_v9"), IsEmpty());

  // This GET writes a file and so fills the cache. It is the second request; the task after it is
  // answered from that entry and adds none.
  Request get;
  get.Get(url);
  ASSERT_TRUE(get.Completed());
  // The 7 comes back as the event's context, which tells the two tasks apart.
  ASSERT_EQ(manager.AddTask(url.c_str(), nullptr, nullptr, 7, &listener, id), 0u);
  ASSERT_TRUE(RunUntil([&] { return listener.events.size() == 2; }));
  // Refers into the vector, so no further event may be added while it is in use.
  const HttpTaskEvent& hit = listener.events[1];
  EXPECT_EQ(hit.listener_id, id);
  EXPECT_EQ(hit.context, 7u);
  EXPECT_EQ(hit.result, uint32_t(kHttpSuccess));
  EXPECT_EQ(hit.cache_path, get.request->GetCachePath());
  std::string local;
  ASSERT_TRUE(hit.stub->GetLocalPath(local));
  EXPECT_EQ(local, get.request->GetLocalCachePath());
  EXPECT_EQ(RequestCount(), 2u);
}

TEST_F(HttpRequestTest, WhatTheCacheCannotServeIsRevalidated) {
  server_.OnEach("/r", {Respond(200, "v1", kModified), Respond(304)});
  Request get;
  get.Get(server_.Url("/r"));
  ASSERT_TRUE(get.Completed());
  const std::string path = get.request->GetCachePath();

  get.Get(server_.Url("/r"));
  ASSERT_TRUE(get.Completed(2));
  ASSERT_EQ(RequestCount(), 2u);
  EXPECT_EQ(server_.Requests()[1].Header("If-Modified-Since"), "Wed, 21 Oct 2015 07:28:00 GMT");
  EXPECT_TRUE(get.request->IsSuccess());
  // A 304 counts as success: the status is "not modified", yet path and body are those of the
  // first answer.
  EXPECT_TRUE(get.request->IsNotModified());
  EXPECT_EQ(get.request->GetCachePath(), path);
  EXPECT_EQ(get.Body(), "v1");

  // An entry past its max-age is asked about too, rather than served for ever.
  server_.OnEach("/old", {Respond(200, "v1", std::string("Cache-Control: max-age=60\r\n") + kModified), Respond(304)});
  get.Get(server_.Url("/old"));
  ASSERT_TRUE(get.Completed(3));
  // Ages the entry by 61 seconds, one more than its max-age of 60, without waiting.
  CacheFile().Run("UPDATE http_cache_v9 SET cache_time = cache_time - 61");
  get.Get(server_.Url("/old"));
  ASSERT_TRUE(get.Completed(4));
  ASSERT_EQ(RequestCount(), 4u);
  EXPECT_EQ(server_.Requests()[3].Header("If-Modified-Since"), "Wed, 21 Oct 2015 07:28:00 GMT");
  EXPECT_TRUE(get.request->IsNotModified());
}

TEST_F(HttpRequestTest, OnlyTheAnswersOfGetsThatSayHowAreCached) {
  server_.On("/plain", Respond(200, "x"));
  server_.On("/negative", Respond(200, "x", "Cache-Control: max-age=-5\r\n"));
  server_.On("/post", Respond(200, "x", std::string("Cache-Control: max-age=60\r\n") + kModified));
  Request request;
  for (const char* path : {"/plain", "/negative"}) {
    request.Get(server_.Url(path));
    // Reading completions here gives the count before this request's report, since reports do not
    // come inside the call. The wait is thus for exactly one more.
    ASSERT_TRUE(request.Completed(request.completions + 1));
  }
  // The answer's headers would allow caching, so the method is what keeps it out. A GET redirected
  // to the same path is stored below.
  request.request->PostText(server_.Url("/post").c_str(), "p", true);
  ASSERT_TRUE(request.Completed(request.completions + 1));
  EXPECT_THAT(CacheFile().Run("SELECT url FROM http_cache_v9"), IsEmpty());

  // A redirected answer is kept under the URL where it was found.
  server_.On("/moved", Respond(302, "", "Location: /post\r\n"));
  request.Get(server_.Url("/moved"));
  ASSERT_TRUE(request.Completed(request.completions + 1));
  EXPECT_THAT(CacheFile().Run("SELECT url FROM http_cache_v9"), ElementsAre(server_.Url("/post")));
}

TEST_F(HttpRequestTest, ARequestThatLetsGoIsNotReportedAndItsDownloadEndsWithTheLastOne) {
  Gate gate;
  server_.On("/held", gate.Then(Respond(200, "late")));
  Request kept, dropped, alone;
  kept.Get(server_.Url("/held"));
  dropped.Get(server_.Url("/held"));
  dropped.request->Reset();
  // The query makes it a different URL, so this request has a download to itself and its Reset
  // leaves nobody waiting for it.
  alone.request->Get((server_.Url("/held") + "?alone").c_str(), true);
  // Both downloads must have reached the server before the Reset, which would otherwise end one
  // that had not yet started.
  ASSERT_TRUE(server_.WaitForRequests(2));
  alone.request->Reset();
  gate.Open();
  ASSERT_TRUE(kept.Completed());
  RunFor(100ms);
  EXPECT_TRUE(kept.request->IsSuccess());
  EXPECT_EQ(dropped.completions, 0);
  EXPECT_EQ(alone.completions, 0);
  // Reset puts the request back to not completed, and the shared download's end does not change
  // that.
  EXPECT_FALSE(dropped.request->IsCompleted());
}

TEST_F(HttpRequestTest, ADirectRequestSucceedsOnlyOnceItsAnswerIsThere) {
  Gate gate;
  server_.On("/d", gate.Then(Respond(200, "direct", "Cache-Control: max-age=60\r\n")));
  Request direct;
  direct.Get(server_.Url("/d"), false);
  // For a direct request, completed means that the call is over, not that the answer is there.
  // Callers watch IsSuccess for that.
  EXPECT_TRUE(direct.request->IsCompleted());
  EXPECT_FALSE(direct.request->IsSuccess());
  EXPECT_EQ(direct.request->GetCachePath(), "");
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return direct.request->IsSuccess(); }));
  EXPECT_EQ(direct.Body(), "direct");
  const std::string path = direct.request->GetCachePath();
  EXPECT_THAT(path, StartsWith("cache:hc_"));
  // Nobody is told, and nothing is cached.
  RunFor(50ms);
  EXPECT_EQ(direct.completions, 0);
  EXPECT_THAT(CacheFile().Run("SELECT url FROM http_cache_v9"), IsEmpty());

  // From the cache, a direct request has its answer at once, with the entry's path.
  Request cached;
  cached.Get(server_.Url("/d"));
  ASSERT_TRUE(cached.Completed());
  direct.Get(server_.Url("/d"), false);
  // No loop has run since the call, so the answer was in place when Get returned.
  EXPECT_TRUE(direct.request->IsSuccess());
  EXPECT_EQ(direct.request->GetCachePath(), cached.request->GetCachePath());
  EXPECT_EQ(direct.Body(), "direct");

  // A direct POST needs a body; with one, it is sent.
  direct.request->PostText(server_.Url("/d").c_str(), "", false);
  // The hit above had left this true, so a refused start also clears the earlier result.
  EXPECT_FALSE(direct.request->IsSuccess());
  direct.request->PostText(server_.Url("/d").c_str(), "b", false);
  ASSERT_TRUE(RunUntil([&] { return direct.request->IsSuccess(); }));
  EXPECT_EQ(server_.Requests().back().body, "b");
  EXPECT_EQ(direct.completions, 0);
}

TEST(HttpRequestWithoutClientTest, AStartThatFailsIsReportedLaterAndBelongsToItsStart) {
  // There is no fixture here, so no server and no download folder are set up. The helper comes
  // first because the failure is delivered later, by RunPending.
  ThreadSyncHelper::Init();
  Request get;
  get.Get("http://127.0.0.1:1/");
  EXPECT_EQ(get.completions, 0);
  RunPending();
  EXPECT_EQ(get.completions, 1);
  EXPECT_FALSE(get.inside_call);
  EXPECT_FALSE(get.request->IsSuccess());

  // Abort and a new start drop the report of the start before.
  get.Get("http://127.0.0.1:1/");
  get.request->Reset();
  get.Get("http://127.0.0.1:1/a");
  get.Get("http://127.0.0.1:1/b");
  RunPending();
  // One report from the first start and one from /b: Reset dropped the second start's, and
  // starting /b dropped that of /a.
  EXPECT_EQ(get.completions, 2);
  EXPECT_EQ(get.request->GetUrl(), "http://127.0.0.1:1/b");

  // Without a download folder a "cache:" path is relative to the current folder.
  EXPECT_EQ(ResolveCachePath("cache:hc_1"), "hc_1");
  EXPECT_EQ(MakeCacheUrl("hc_1"), "cache:hc_1");
}

}  // namespace
}  // namespace Kiv
