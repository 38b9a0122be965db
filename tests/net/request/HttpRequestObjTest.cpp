#include "net/request/HttpRequestObj.h"

#include "app/resources/ImageLoader.h"
#include "net/request/Fixture.h"
#include "script/LuaBinder.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Png.h"

namespace Kiv {
namespace {

using Testing::Gate;
using Testing::Respond;
using Testing::RunFor;
using Testing::RunUntil;
using Testing::TakeNotes;
using Testing::TestApp;
using namespace std::chrono_literals;

/// A package that outlives the HTTP client, so that its folders go once the client's threads have ended.
struct PackageFirst {
  explicit PackageFirst(const char* script = "") : app_({{"main.lua", script}}) {}
  TestApp app_;
};

/// A package whose scripts hold a request as the global "req". Scripts see it as an object of an empty class here;
/// its methods are the bindings' business.
class HttpRequestObjTest : public PackageFirst, public Testing::RequestTest {
 protected:
  explicit HttpRequestObjTest(const char* script = "") : PackageFirst(script) {
    LuaBinder::RegisterClassMetatable(L(), HttpRequestObj::kTypeName, [](const LuaBinder::ClassScope&) {});
    app_.SetGlobal("req", request_.get());
  }

  lua_State* L() const { return app_.Engine()->L; }
  void Attach(const char* function) { request_->AttachEvent("OnComplete", LookupScriptFunction(L(), function)); }
  /// Runs the loop until the notes say `count` things, and a little longer, and answers them.
  std::vector<std::string> NotesAfter(size_t count) {
    std::vector<std::string> notes;
    EXPECT_TRUE(RunUntil([&] {
      for (std::string& note : TakeNotes()) notes.push_back(std::move(note));
      return notes.size() >= count;
    }));
    RunFor(50ms);
    for (std::string& note : TakeNotes()) notes.push_back(std::move(note));
    return notes;
  }

  RefPtr<HttpRequestObj> request_ = MakeRef<HttpRequestObj>();
};

class ListenersTest : public HttpRequestObjTest {
 protected:
  ListenersTest()
      : HttpRequestObjTest(R"(
          function first(r, extra) note('first', r == req, extra) if detach then detach() end end
          function second(r) note('second', r == req) end
          function broken() error('broken') end)") {}
};

TEST_F(ListenersTest, ListenersRunInTheirOrderWithTheRequestAndADetachWaitsForTheNextTime) {
  server_.On("/a", Respond(200, "a"));
  Attach("first");
  Attach("broken");
  Attach("second");
  Attach("second");
  request_->AttachEvent("", LookupScriptFunction(L(), "first"));
  app_.Define("detach", [this] { request_->DetachEvent("OnComplete"); });
  request_->Get(server_.Url("/a").c_str(), true);
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_THAT(NotesAfter(3), ElementsAre("first true nil", "second true", "second true"));
  EXPECT_THAT(Testing::TakeLog(), ElementsAre(HasSubstr("broken")));
  EXPECT_TRUE(request_->IsSuccess());
  EXPECT_EQ(request_->GetData().GetString(), "a");

  request_->Get(server_.Url("/a").c_str(), true);
  ASSERT_TRUE(server_.WaitForRequests(2));
  RunFor(100ms);
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST_F(ListenersTest, AFailedOrDirectRequestReportsAsItShould) {
  Attach("second");
  // A failure is reported once, after the call.
  request_->Get("https://127.0.0.1/", true);
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_THAT(NotesAfter(1), ElementsAre("second true"));
  EXPECT_FALSE(request_->IsSuccess());

  server_.On("/d", Respond(200, "d"));
  request_->Get(server_.Url("/d").c_str(), false);
  ASSERT_TRUE(RunUntil([&] { return request_->IsSuccess(); }));
  RunFor(50ms);
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

class HandlersTest : public HttpRequestObjTest {
 protected:
  HandlersTest()
      : HttpRequestObjTest(R"(
          function done(r) note('done', r:GetType()) act() end)") {
    Attach("done");
  }
  void Act(std::function<void()> action) { app_.Define("act", std::move(action)); }
};

TEST_F(HandlersTest, AHandlerMayRestartItsRequest) {
  server_.On("/a", Respond(200, "a"));
  server_.On("/b", Respond(200, "b"));
  int acted = 0;
  Act([&] {
    if (acted++ == 0) request_->Get(server_.Url("/b").c_str(), true);
  });
  request_->Get(server_.Url("/a").c_str(), true);
  EXPECT_THAT(NotesAfter(2), ElementsAre("done HttpRequest", "done HttpRequest"));
  EXPECT_EQ(request_->GetData().GetString(), "b");
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(HandlersTest, AHandlerMayAbortOrDropItsRequest) {
  server_.On("/a", Respond(200, "a"));
  Act([&] { request_->Abort(); });
  request_->Get(server_.Url("/a").c_str(), true);
  EXPECT_THAT(NotesAfter(1), ElementsAre("done HttpRequest"));
  EXPECT_FALSE(request_->IsSuccess());
  EXPECT_EQ(request_->GetUrl(), "");

  // The script holds the last reference, and lets go of it inside the handler.
  Act([&] { app_.Eval("req = nil; collectgarbage()"); });
  request_->Get(server_.Url("/a").c_str(), true);
  const WeakPtr<HttpRequestObj> watched = request_.get();
  request_ = nullptr;
  EXPECT_THAT(NotesAfter(1), ElementsAre("done HttpRequest"));
  // The handler's own argument held it until the handler returned.
  app_.Eval("collectgarbage()");
  EXPECT_FALSE(watched);
}

TEST_F(HandlersTest, ARequestThatGoesWhileItsDownloadRunsIsNeverReported) {
  Gate gate;
  server_.On("/held", gate.Then(Respond(200, "late")));
  Act([] {});
  request_->Get(server_.Url("/held").c_str(), true);
  // Shares the download, which therefore goes on, and hears of it after the request that went.
  const RefPtr<HttpRequest> sibling = MakeRef<HttpRequest>();
  sibling->Send(server_.Url("/held").c_str(), true);
  ASSERT_TRUE(server_.WaitForRequests(1));
  request_ = nullptr;
  app_.Eval("req = nil; collectgarbage()");
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return sibling->IsSuccess(); }));
  EXPECT_THAT(TakeNotes(), IsEmpty());

  // Nor is one whose application has gone.
  request_ = MakeRef<HttpRequestObj>();
  Attach("done");
  request_->Get(server_.Url("/held").c_str(), true);
  app_.End();
  ASSERT_TRUE(RunUntil([&] { return request_->IsSuccess(); }));
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST_F(HandlersTest, AnApplicationThatHasEndedHearsNothingMoreEvenWhileItLivesOn) {
  Gate gate;
  server_.On("/held", gate.Then(Respond(200, "late")));
  Act([] {});
  // A failed start is reported later as well, and so is also held back.
  const RefPtr<HttpRequestObj> unstarted = MakeRef<HttpRequestObj>();
  app_.Eval("function failed() note('failed') end");
  unstarted->AttachEvent("OnComplete", LookupScriptFunction(L(), "failed"));
  unstarted->Get("https://127.0.0.1/", true);
  request_->Get(server_.Url("/held").c_str(), true);
  ASSERT_TRUE(server_.WaitForRequests(1));

  // Something other than the host still holds the application, and with it its script state.
  const RefPtr<Application> held(&*app_);
  KivScriptEngine* const engine = app_.Engine();
  app_.End();
  ASSERT_TRUE(held->HasEnded());
  gate.Open();
  // The failed start was posted first, so both have been handled once the download has.
  ASSERT_TRUE(RunUntil([&] { return request_->IsSuccess(); }));
  RunFor(50ms);
  EXPECT_THAT(TakeNotes(), IsEmpty());
  // The state is still open, so its listeners would have run.
  EXPECT_EQ(Testing::Eval(engine, "return type(done)"), "function");
}

class HttpImageTest : public PackageFirst, public Testing::RequestTest {
 protected:
  // The download folder is the package's cache folder, as the launcher makes it.
  HttpImageTest() { kivHTTPSetDownloadDirectory(app_.Dir().Path("cache").c_str()); }

  struct Loader : ImageLoader {
    explicit Loader(Application* application, int* completions) : completions(completions) {
      SetApplication(application);
      completed.Connect<&Loader::Count>(this);
    }
    void Count() { ++*completions; }
    int* completions;
  };
};

TEST_F(HttpImageTest, AnImageIsDownloadedOnceAndCachedUnderItsUrl) {
  server_.On("/i.png", Respond(200, Testing::SolidPng({2, 3}, 0xff112233)));
  server_.On("/gone.png", Respond(404));
  const std::string url = server_.Url("/i.png");
  int completions = 0;
  Loader loader(&*app_, &completions);
  EXPECT_TRUE(loader.Load(url));
  EXPECT_TRUE(loader.IsLoading());
  EXPECT_EQ(completions, 0);
  ASSERT_TRUE(RunUntil([&] { return completions == 1; }));
  ASSERT_NE(loader.GetBitmapRef(), nullptr);
  EXPECT_EQ(loader.GetBitmapRef()->GetBitmap().GetSize(), (KivSize{2, 3}));

  Loader second(&*app_, &completions);
  second.Load(url);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(second.GetBitmapRef(), loader.GetBitmapRef());
  EXPECT_EQ(server_.Requests().size(), 1u);

  // A failed download completes without an image; a scheme in capitals names a file.
  second.Load(server_.Url("/gone.png"));
  ASSERT_TRUE(RunUntil([&] { return completions == 3; }));
  EXPECT_EQ(second.GetBitmapRef(), nullptr);
  std::string capitals = url;
  capitals.replace(0, 4, "HTTP");
  second.Load(capitals);
  EXPECT_EQ(completions, 4);
  EXPECT_EQ(server_.Requests().size(), 2u);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("Cannot open \"" + capitals + "\"."));
}

TEST_F(HttpImageTest, TwoLoadersOfOneUrlShareItsDownloadAndItsImage) {
  Gate gate;
  server_.On("/i.png", gate.Then(Respond(200, Testing::SolidPng({1, 2}, 0xff000000))));
  int completions = 0;
  Loader first(&*app_, &completions), second(&*app_, &completions);
  first.Load(server_.Url("/i.png"));
  second.Load(server_.Url("/i.png"));
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return completions == 2; }));
  ASSERT_NE(first.GetBitmapRef(), nullptr);
  EXPECT_EQ(first.GetBitmapRef(), second.GetBitmapRef());
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(HttpImageTest, ALoaderThatGoesOrLoadsAgainHearsNothingOfItsDownload) {
  Gate gate;
  server_.On("/held.png", gate.Then(Respond(200, Testing::SolidPng({1, 1}, 0xff000000))));
  int completions = 0;
  // Each shares a loader's download, which therefore goes on, and hears of it after the loader.
  const RefPtr<HttpRequest> siblings[] = {MakeRef<HttpRequest>(), MakeRef<HttpRequest>()};
  {
    Loader loader(&*app_, &completions);
    loader.Load(server_.Url("/held.png"));
    siblings[0]->Send(server_.Url("/held.png").c_str(), true);
    ASSERT_TRUE(server_.WaitForRequests(1));
  }
  Loader replaced(&*app_, &completions);
  replaced.Load(server_.Url("/held.png") + "?2");
  siblings[1]->Send((server_.Url("/held.png") + "?2").c_str(), true);
  ASSERT_TRUE(server_.WaitForRequests(2));
  app_.Dir().Write("storage/local.png", Testing::SolidPng({4, 4}, 0xff000000));
  replaced.Load("storage:local.png");
  EXPECT_EQ(completions, 1);
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return siblings[0]->IsSuccess() && siblings[1]->IsSuccess(); }));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(replaced.GetBitmapRef()->GetBitmap().GetSize(), (KivSize{4, 4}));
}

TEST_F(HttpImageTest, ALoaderOfAnApplicationThatHasEndedHearsNothingOfItsDownload) {
  Gate gate;
  server_.On("/held.png", gate.Then(Respond(200, Testing::SolidPng({1, 1}, 0xff000000))));
  int completions = 0;
  Loader loader(&*app_, &completions);
  loader.Load(server_.Url("/held.png"));
  // Shares the loader's download, and hears of it after the loader.
  const RefPtr<HttpRequest> after = MakeRef<HttpRequest>();
  after->Send(server_.Url("/held.png").c_str(), true);
  ASSERT_TRUE(server_.WaitForRequests(1));

  const RefPtr<Application> held(&*app_);
  app_.End();
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return after->IsSuccess(); }));
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(loader.IsLoading());
  EXPECT_EQ(loader.GetBitmapRef(), nullptr);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

}  // namespace
}  // namespace Kiv
