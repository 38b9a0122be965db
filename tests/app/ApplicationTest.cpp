#include <kiv/container.h>

#include "app/view/CustomContainer.h"
#include "script/ScriptState.h"
#include "support/FakeSurface.h"
#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::Note;
using Testing::TakeLog;
using Testing::TakeNotes;
using Testing::TestApp;

// Every event is noted, and then runs the global function "<event>Too" if there is one.
const Testing::Files kNotingPackage = {
    {"app.xml", R"(<Application id="noting">
                     <Script value="main.lua"/>
                     <Event>
                       <OnExit value="exit"/><OnCreateView value="create"/><OnDestroyView value="destroy"/>
                       <OnActivate value="activate"/>
                     </Event>
                   </Application>)"},
    {"main.lua", R"(for _, name in ipairs{'exit', 'create', 'destroy', 'activate'} do
                      _G[name] = function(view, ...)
                        note(name, ...)
                        if _G[name .. 'Too'] then _G[name .. 'Too']() end
                      end
                    end)"},
    {"a.xml", R"(<View id="a" size="40,30"><View id="child"/></View>)"},
};

// A host that notes its callbacks.
struct Host {
  explicit Host(const TestApp& app) {
    const ApplicationCallbacks callbacks = {
        .user = this,
        .onCreateView = [](void*, KivView* view) { Note("host create " + FromHandle(view)->GetName()); },
        .onDestroyView =
            [](void*, KivView* view, KivContainer* container) {
              Note("host destroy " + FromHandle(view)->GetName() +
                   (container && !FromHandle(container)->GetRootView() ? " from its container" : ""));
            },
        .onExit =
            [](void* user) {
              Note("host exit");
              if (const auto& action = static_cast<Host*>(user)->on_exit) action();
            },
    };
    kivSetApplicationCallback(app.Handle(), &callbacks);
  }

  std::function<void()> on_exit;
};

// A container with a place on the screen, which notes what it is asked to do.
class FakeWindow final : public Container {
 public:
  FakeWindow(std::string_view name, KivRect rect) : rect_(rect) { SetName(name); }

  bool Create(const KivRect&) override { return true; }
  void Destroy() override { Asked("destroy"); }
  void* GetHandle() const override { return nullptr; }
  void Show() override { Asked("show"); }
  void Hide() override { Asked("hide"); }
  KivRect GetRect() const override { return rect_; }
  void SetRect(const KivRect& rect) override { rect_ = rect; }
  void SetPos(KivPoint) override {}
  void SetSize(KivSize) override {}
  KivPoint ScreenToClient(KivPoint point) const override { return point; }
  KivPoint ClientToScreen(KivPoint point) const override { return point; }

  std::function<void()> when_asked;

 private:
  void Invalidate(const KivRect&) override { Asked("repaint"); }
  void SyncToRootView() override {}

  void Asked(const std::string& request) {
    Note(request + ' ' + GetName());
    if (when_asked) when_asked();
  }

  KivRect rect_;
};

FakeWindow& AddWindow(TestApp& app, std::string_view name, KivRect rect = {}) {
  const auto window = MakeRef<FakeWindow>(name, rect);
  EXPECT_TRUE(kivBindRootView(app.Handle(), ToHandle(app.CreateRootView("a.xml")), ToHandle(window.get())));
  TakeNotes();
  return *window;
}

TEST(ApplicationTest, ReadsItsDescriptionInOrderAndThenStarts) {
  TestApp app({
      {"app.xml", R"(<Application id="ordered">
                       <Event><OnExit value="tooEarly"/></Event>
                       <Script value="bom.lua"/>
                       <Script value="empty.lua"/><Script value="missing.lua"/><Script value="broken.lua"/>
                       <Event>
                         <OnStartup value="tooEarly"/><OnStartup value="handlers.start"/><OnStartup value="absent"/>
                         <onstartup value="tooEarly"/><OnStartup/><OnActivate value="handlers"/>
                       </Event>
                       <Script id="space" value="space.lua"/>
                     </Application>)"},
      {"bom.lua",
       "\xEF\xBB\xBF"
       "function tooEarly() note('wrong') end handlers = {start = function(...) note(space.x, x, ...) end}"},
      {"empty.lua", ""},
      {"broken.lua", "error('oops')"},
      {"space.lua", "x = type(handlers)"},
  });
  EXPECT_EQ(app->GetName(), "ordered");
  EXPECT_EQ(app.Eval("type(__APP)"), "userdata");
  EXPECT_THAT(TakeLog(),
              ElementsAre("tooEarly is not defined.", R"(Cannot open "missing.lua".)",
                          HasSubstr("broken.lua\"]:1: oops"), "absent is not defined.", "handlers is not a function."));
  app.End();
  EXPECT_THAT(TakeNotes(), ElementsAre("table nil"));
}

// A newcomer's mistakes: each file that cannot be opened or read, and each handler that names no function, leaves one
// line that names it. What the package does is otherwise as without the lines.
TEST(ApplicationTest, EachMistakeOfAPackageLeavesALineThatNamesIt) {
  TestApp app({
      {"app.xml", R"(<Application id="mistaken">
                       <Script value="mian.lua"/>
                       <Resource type="template" value="absent.xml"/>
                       <Resource type="template" value="broken.xml"/>
                       <Resource type="template" value="latin.xml"/>
                       <Resource type="template"><Template id="far" value="far.xml"/></Resource>
                       <Script value="main.lua"/>
                       <Event><OnStartup value="NoSuchFunction"/><OnExit value="Util.OnExit"/></Event>
                     </Application>)"},
      {"main.lua", "function clicked() end"},
      {"broken.xml", "<Resource>\n  <Template id=\"a\">\n</Resource>"},
      {"latin.xml", R"(<?xml version="1.0" encoding="windows-1252"?><Resource/>)"},
      {"veiw.xml", R"(<Veiw size="10,10"/>)"},
      {"view.xml", R"(<View size="10,10"><View template="rwo"/><Event><OnClick value="clikced"/></Event></View>)"},
  });
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "mian.lua".)", R"(Cannot open "absent.xml".)",
                                     R"(Cannot read "broken.xml": mismatched tag at line 3, column 3.)",
                                     R"(Cannot read "latin.xml": unknown encoding at line 1, column 31.)",
                                     "NoSuchFunction is not defined.", "Util.OnExit is not defined."));
  EXPECT_EQ(kivCreateRootView(app.Handle(), "far"), nullptr);
  EXPECT_EQ(kivCreateRootView(app.Handle(), "mian"), nullptr);
  EXPECT_EQ(kivCreateRootView(app.Handle(), "veiw.xml"), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "far.xml".)", R"(Cannot open "mian".)",
                                     R"("veiw.xml" describes no view: its root element is "Veiw".)"));
  EXPECT_NE(app.CreateRootView("view.xml"), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre("clikced is not defined.", R"(Cannot open "rwo".)"));

  app.Dir().Write("package/other.xml", R"(<Aplication id="other"/>)");
  EXPECT_EQ(kivRunApplication(app.Handle(), "other.xml"), 1);
  EXPECT_EQ(kivRunApplication(app.Handle(), "app.xml.bak"), 0);
  EXPECT_THAT(TakeLog(), ElementsAre(R"("other.xml" describes no application: its root element is "Aplication".)",
                                     R"(Cannot open "app.xml.bak".)"));
}

// However the application ends while its entry description is read, nothing more of that is read, and no event of the
// application fires again.
TEST(ApplicationTest, EndsWhereItIsEndedWhileItStarts) {
  struct Case {
    const char* name;
    const char* ending;  // The script between the two halves of the description.
    bool host_destroys;  // From its exit callback.
    std::vector<std::string> notes;
  };
  const Case kCases[] = {
      {"script", "note('ending') Exit() note('ended')", false, {"ending", "exit", "host exit", "ended"}},
      {"script twice", "Exit() Exit()", false, {"exit", "host exit"}},
      {"host", "Exit() note('after')", true, {"exit", "host exit", "after"}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const Testing::Package package({
        {"app.xml", R"(<Application id="ending">
                         <Script value="handlers.lua"/>
                         <Event><OnStartup value="started"/><OnExit value="exited"/></Event>
                         <Script value="end.lua"/>
                         <Script value="later.lua"/>
                         <Event><OnExit value="late"/></Event>
                       </Application>)"},
        {"handlers.lua",
         "function started() note('startup') end function exited() note('exit') Exit() end "
         "function late() note('late exit') end"},
        {"end.lua", test.ending},
        {"later.lua", "note('later script')"},
        {"a.xml", "<View/>"},
    });
    const auto file_system = MakeRef<FileSystemManager>();
    file_system->Mount("app:", package.Path());
    KivApplication* const app = kivCreateApplication(ToHandle(file_system.get()));
    const WeakPtr<Application> application = FromHandle(app);
    Testing::InstallNote(kivGetScriptEngine(app));
    struct Host {
      KivApplication* app;
      bool destroys;
    } host{app, test.host_destroys};
    const ApplicationCallbacks callbacks = {
        .user = &host,
        .onExit =
            [](void* user) {
              Note("host exit");
              if (const auto* host = static_cast<Host*>(user); host->destroys) kivDestroyApplication(host->app);
            },
    };
    kivSetApplicationCallback(app, &callbacks);

    EXPECT_EQ(kivRunApplication(app, "app.xml"), 1);
    EXPECT_EQ(TakeNotes(), test.notes);
    if (test.host_destroys) {
      EXPECT_FALSE(application);
      continue;
    }
    // What the description did not read stays unread.
    EXPECT_EQ(kivCreateRootView(app, "a.xml"), nullptr);
    EXPECT_EQ(kivRunApplication(app, "app.xml"), 0);
    Testing::Eval(kivGetScriptEngine(app), "Exit()");
    EXPECT_TRUE(kivDestroyApplication(app));
    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_FALSE(application);
  }
}

// What its scripts and its host hold lives on, but nothing of it reaches a script any more.
TEST(ApplicationTest, AnEndedApplicationHearsNoMoreOfItsObjects) {
  TestApp app({{"main.lua", R"(function clicked() note('click') end
                               ticker = Timer()
                               ticker:SetInterval(10)
                               ticker:AttachEvent('OnTimer', function(timer) timer:Stop() note('tick') end)
                               Notification.Listen('E', function() note('notified') end))"}});
  View& view = app.Describe(R"(<View size="9,9"><Event><OnClick value="clicked"/></Event></View>)");
  Testing::FakeSurface surface(view);
  const auto use = [&] {
    surface.Click({1, 1});
    app.Eval("Notification.Notify('test', 'E', 1) ticker:Start()");
    Testing::RunFor(std::chrono::milliseconds(100));
    return TakeNotes();
  };
  EXPECT_THAT(use(), ElementsAre("click", "notified", "tick"));
  app.Eval("Exit()");
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_THAT(use(), IsEmpty());
}

TEST(ApplicationTest, RunsAgainAndStaysUsableAfterAFailedRun) {
  TestApp app({{"broken.xml", "<Application"},
               {"other.xml", R"(<Other id="other"><Script value="more.lua"/></Other>)"},
               {"more.xml", R"(<Application><Script value="more.lua"/></Application>)"},
               {"more.lua", "note('more')"}});
  for (const char* path : {"missing.xml", "broken.xml", "../package/more.xml", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(kivRunApplication(app.Handle(), path), 0);
  }
  EXPECT_EQ(kivRunApplication(app.Handle(), "other.xml"), 1);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.xml".)",
                                     R"(Cannot read "broken.xml": unclosed token at line 1, column 1.)",
                                     R"(Cannot open "../package/more.xml".)",
                                     R"("other.xml" describes no application: its root element is "Other".)"));
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_EQ(kivRunApplication(app.Handle(), "app:more.xml"), 1);
  EXPECT_THAT(TakeNotes(), ElementsAre("more"));
  EXPECT_EQ(app->GetName(), "test");
}

TEST(ApplicationTest, AnnouncesRootViewsToTheScriptAndThenTheHost) {
  TestApp app(kNotingPackage);
  const Host host(app);
  EXPECT_TRUE(app->CreateRootView("a.xml", false));
  KivView* const view = kivCreateRootView(app.Handle(), "a.xml");
  EXPECT_EQ(kivGetRootViewCount(app.Handle()), 1);
  kivActivateView(app.Handle(), view);
  kivDeactivateView(app.Handle(), view);
  EXPECT_THAT(TakeNotes(), ElementsAre("create a.xml", "host create a", "activate true", "activate false"));

  // From here on only the application holds the container.
  ContainerEntryPoints entry_points;
  const ContainerHostCallbacks silent{};
  KivContainer* const container = kivCreateContainer(&entry_points, &silent);
  EXPECT_EQ(kivBindRootView(app.Handle(), view, container), 1);
  EXPECT_EQ(kivBindRootView(app.Handle(), view, container), 0);
  kivDestroyContainer(container);

  const WeakPtr<View> root = FromHandle(view);
  const WeakPtr<UIObject> child = root->GetFirstChild();
  EXPECT_TRUE(app->DestroyRootView(root.get()));
  EXPECT_FALSE(child);
  kivDestroyRootView(app.Handle(), view);
  EXPECT_THAT(TakeNotes(), ElementsAre("destroy", "host destroy a from its container"));
  EXPECT_EQ(kivGetRootViewCount(app.Handle()), 0);
  app.Eval("collectgarbage()");
  EXPECT_FALSE(root);
  app.End();
}

TEST(ApplicationTest, CallsNoHostWithoutAUser) {
  TestApp app(kNotingPackage);
  const ApplicationCallbacks callbacks = {.onExit = [](void*) { Note("host exit"); }};
  kivSetApplicationCallback(app.Handle(), &callbacks);
  app.End();
  EXPECT_THAT(TakeNotes(), ElementsAre("exit"));
}

TEST(ApplicationTest, DestroyingAViewLeavesTheOneThatReplacedItInItsContainer) {
  TestApp app(kNotingPackage);
  FakeWindow& window = AddWindow(app, "w");
  View* const first = window.GetRootView();
  View* const second = app.CreateRootView("a.xml");
  EXPECT_TRUE(app->BindRootView(second, &window));
  EXPECT_EQ(app->GetRootView("a"), first);
  app->RemoveRootView(first);
  EXPECT_EQ(window.GetRootView(), second);
  EXPECT_EQ(app->GetRootView("a"), second);
}

TEST(ApplicationTest, ExitClosesWindowsWithoutAnnouncingViewsAndHappensOnce) {
  TestApp app(kNotingPackage);
  AddWindow(app, "one");
  AddWindow(app, "two");
  Host host(app);
  host.on_exit = [application = &*app] { application->Exit(); };
  app.Define("exitToo", host.on_exit);
  app->Exit();
  EXPECT_THAT(TakeNotes(), ElementsAre("destroy one", "destroy two", "exit", "host exit"));
  EXPECT_EQ(app->GetRootViewCount(), 0u);

  // Destroying it exits no more.
  host.on_exit = [handle = app.Handle()] { kivDestroyApplication(handle); };
  app.End();
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST(ApplicationTest, OutlivesTheScriptUnderWhichTheHostEndsIt) {
  TestApp app(kNotingPackage);
  Host host(app);
  host.on_exit = [&] { app.End(); };
  const WeakPtr<Application> application = &*app;
  const WeakPtr<ScriptState> state = app->GetScriptEngine();
  const WeakPtr<FileSystemManager> file_system = app->GetFileSystem();
  app.Define("quit", [&] { application->Exit(); });
  app.Define("create", [&] { EXPECT_FALSE(Application::From(state->GetLuaState())->CreateRootView("a.xml", true)); });

  EXPECT_EQ(app.Eval("quit() create() quit() return 'finished'"), "finished");
  // The application has ended, and builds and announces nothing more.
  EXPECT_THAT(TakeNotes(), ElementsAre("exit", "host exit"));
  EXPECT_FALSE(application || state || file_system);
}

// A script that exits while a root view is built or announced leaves no view behind, and the host hears of the end
// only.
TEST(ApplicationTest, ARootViewIsNotMadeWhileItsApplicationEnds) {
  const std::pair<const char*, std::vector<std::string>> kCases[] = {
      {"resized.xml", {"resize", "host exit"}},
      {"plain.xml", {"create plain.xml", "host exit"}},
  };
  for (const auto& [path, notes] : kCases) {
    SCOPED_TRACE(path);
    TestApp app({{"app.xml", R"(<Application id="ending"><Script value="main.lua"/>
                                  <Event><OnCreateView value="created"/></Event></Application>)"},
                 {"main.lua", R"(function created(view, name) note('create', name) Exit() end
                                 function resized() note('resize') Exit() end)"},
                 {"resized.xml", R"(<View size="40,30"><View anchors="15">
                                      <Event><OnResize value="resized"/></Event></View></View>)"},
                 {"plain.xml", R"(<View size="40,30"/>)"}});
    const Host host(app);
    EXPECT_EQ(kivCreateRootView(app.Handle(), path), nullptr);
    EXPECT_THAT(TakeNotes(), ElementsAreArray(notes));
    EXPECT_EQ(kivGetRootViewCount(app.Handle()), 0);
  }
}

// After Exit, views are made from no template, in no list and in no window, as none are from descriptions.
TEST(ApplicationTest, AnEndedApplicationMakesNoViewsOrWindows) {
  TestApp app({{"app.xml", R"(<Application id="ended"><Resource type="template"><Template id="Item" value="item.xml"/>
                                <Template id="Dialog" value="dialog.xml"/></Resource></Application>)"},
               {"item.xml", R"(<View size="10,10"/>)"},
               {"dialog.xml", R"(<View size="40,30"><Controller type="Window"/></View>)"},
               {"list.xml", R"(<View size="40,40"><Controller type="ListView"/>
                                 <Template id="ListItem" value="item.xml"/></View>)"}});
  View* const dialog = app.CreateRootView("dialog.xml");
  View* const list = app.CreateRootView("list.xml");
  ASSERT_TRUE(dialog && list);
  app.SetGlobal("dialog", dialog);
  app.SetGlobal("list", list);
  EXPECT_EQ(app.Eval("list:AddItem(1) return GetTemplate('Item'):CreateView('a') ~= nil"), "true");
  EXPECT_EQ(kivGetRootViewCount(app.Handle()), 2);

  app.Eval("Exit()");
  EXPECT_EQ(app.Eval("dialog:ShowWindow() return GetTemplate('Item'):CreateView('a'), list:InsertItem(0, 2), "
                     "GetTemplate('Dialog'):CreateView('b')"),
            "nil -1 nil");
  EXPECT_EQ(kivGetRootViewCount(app.Handle()), 0);
}

TEST(ApplicationTest, MayBeEndedFromEveryEvent) {
  const std::pair<const char*, void (*)(KivApplication*, KivView*)> kCases[] = {
      {"createToo", [](KivApplication* app, KivView*) { kivDestroyRootView(app, kivCreateRootView(app, "a.xml")); }},
      {"activateToo", [](KivApplication* app, KivView* view) { kivDeactivateView(app, view); }},
      {"destroyToo", [](KivApplication* app, KivView* view) { FromHandle(app)->DestroyRootView(FromHandle(view)); }},
      {"exitToo", [](KivApplication* app, KivView*) { FromHandle(app)->Exit(); }},
  };
  for (const auto& [handler, trigger] : kCases) {
    SCOPED_TRACE(handler);
    TestApp app(kNotingPackage);
    const Host host(app);
    const WeakPtr<Application> application = &*app;
    KivView* const view = ToHandle(app.CreateRootView("a.xml"));
    app.Define(handler, [&] { app.End(); });
    trigger(app.Handle(), view);
    EXPECT_FALSE(application);
  }
}

TEST(ApplicationTest, AViewThatOutlivesItGoesInert) {
  TestApp app({{"main.lua", "function clicked() note('clicked') end"}});
  View& view = app.Describe(R"(<View size="9,9"><Event><OnClick value="clicked"/></Event></View>)");
  view.FireClick({}, 1, 0);
  app.End();
  view.FireClick({}, 1, 0);
  EXPECT_EQ(view.GetApplication(), nullptr);
  EXPECT_THAT(TakeNotes(), ElementsAre("clicked"));
}

TEST(ApplicationTest, ShowsAndHidesItsWindowsInOrderWhateverTheyDo) {
  TestApp app(kNotingPackage);
  FakeWindow& one = AddWindow(app, "one");
  FakeWindow& two = AddWindow(app, "two");
  AddWindow(app, "three");
  kivShowApplication(app.Handle());
  kivHideApplication(app.Handle());
  kivHideApplication(app.Handle());
  EXPECT_THAT(TakeNotes(), ElementsAre("hide one", "hide two", "hide three"));

  one.when_asked = [&] {
    app->RemoveRootView(two.GetRootView());
    app->RemoveRootView(one.GetRootView());
  };
  kivShowApplication(app.Handle());
  EXPECT_THAT(TakeNotes(), ElementsAre("show one", "show three"));
}

TEST(ApplicationTest, KeepsItsWindowsInsideARectangle) {
  TestApp app(kNotingPackage);
  const FakeWindow& over = AddWindow(app, "over", {100, 100, 300, 200});
  const FakeWindow& under = AddWindow(app, "under", {-50, -20, 150, 80});
  const FakeWindow& large = AddWindow(app, "large", {10, 10, 310, 20});
  ::KivRect bounds{};
  kivGetRect(app.Handle(), &bounds);
  EXPECT_EQ((KivRect{bounds.left, bounds.top, bounds.right, bounds.bottom}), (KivRect{-50, -20, 310, 200}));

  bounds = {0, 0, 250, 150};
  kivSetRect(app.Handle(), &bounds);
  EXPECT_EQ(over.GetRect(), (KivRect{50, 50, 250, 150}));
  EXPECT_EQ(under.GetRect(), (KivRect{0, 0, 200, 100}));
  EXPECT_EQ(large.GetRect(), (KivRect{0, 10, 300, 20}));
}

TEST(ApplicationTest, SendsOneRepaintWhenTheLastUpdateLockEnds) {
  TestApp app(kNotingPackage);
  View& view = *AddWindow(app, "w").GetRootView();
  int locks = 0;
  while (app->LockUpdate()) ++locks;
  EXPECT_EQ(locks, 255);
  view.Update();
  view.Update();
  while (--locks > 0) app->UnlockUpdate();
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_TRUE(app->UnlockUpdate());
  EXPECT_FALSE(app->UnlockUpdate());
  EXPECT_THAT(TakeNotes(), ElementsAre("repaint w"));
}

}  // namespace
}  // namespace Kiv
