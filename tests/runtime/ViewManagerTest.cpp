/*
 * Drives the view functions of the C interface from the outside: a test creates views from a
 * package path and observes when the application behind them starts, is shared and ends. Host
 * callbacks and the package's script write into one list of notes, so their relative order can be
 * checked as a single sequence. Taking the notes or the log empties them, so an expectation lists
 * just what happened since the previous one. Actions in once_in_ let a test call back into the
 * interface in the middle of a start or an end.
 */
#include <kiv/view_manager.h>

#include <lua.hpp>

#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::Eval;
using Testing::Note;
using Testing::TakeLog;
using Testing::TakeNotes;

class ViewManagerTest : public testing::Test {
 protected:
  // The list of notes outlives a fixture, and several tests end without taking theirs, so what an
  // earlier test left is dropped here.
  ViewManagerTest() { TakeNotes(); }

  const char* Path() const { return package_.Path().c_str(); }

  // The same path is passed on each call, which is what makes views share an application. The
  // callbacks are captureless and find the running fixture through user.
  KivViewHandle* Create(const char* view_name = "main.xml") {
    const ModuleLifeCallbacks module_callbacks = {
        .onCreated = [](void* user, KivHostModule*, const char* id) { Called(user, "module created", id); },
        .onDestroy = [](void* user, KivHostModule*) { Called(user, "module destroyed", "-"); },
        .user = this,
    };
    const AppLifeCallbacks app_callbacks = {
        .onCreated =
            [](void* user, const char* id, KivApplication* app) {
              // Each application has an engine of its own, so note is defined again for each. The
              // script's handlers look it up when they run, so defining it here is early enough
              // for them.
              Testing::InstallNote(kivGetScriptEngine(app));
              Called(user, "app created", id);
            },
        .onDestroy = [](void* user, const char* id, KivApplication*) { Called(user, "app destroyed", id); },
        .user = this,
    };
    return kivCreateView(Path(), view_name, nullptr, nullptr, nullptr, module_callbacks, app_callbacks);
  }

  // The note comes before the action, so that a callback set off by the action is listed after the
  // one that caused it.
  static void Called(void* user, const std::string& callback, const char* id) {
    Note(callback + ' ' + id);
    auto& actions = static_cast<ViewManagerTest*>(user)->once_in_;
    // The action is taken out of the map before it runs. An action that creates or destroys a view
    // can cause the same callback again, which then finds nothing to do instead of recursing. The
    // extracted node keeps the function alive until it returns.
    if (const auto action = actions.extract(callback)) action.mapped()();
  }

  // The activate handler serves both directions, with active telling which, and looks up hook on
  // each call, so a test can define hook after the view exists.
  const Testing::Package package_{{
      {"app.xml", R"(<Application id="shop">
                       <Script value="main.lua"/>
                       <Event><OnExit value="exit"/><OnActivate value="activate"/></Event>
                     </Application>)"},
      {"main.lua", R"(function exit() if note then note('exit') end end
                      function activate(view, active) note('active', active) if hook then hook() end end)"},
      {"main.xml", "<View/>"},
  }};
  // What to do the next time that a callback is called.
  std::map<std::string, std::function<void()>> once_in_;
};

TEST_F(ViewManagerTest, ViewsShareAnApplicationThatEndsWithTheLast) {
  KivViewHandle* const first = Create();
  KivViewHandle* const second = Create();
  // A view that fails while others are open neither restarts nor ends their application: the notes
  // below show one start and no end.
  EXPECT_EQ(Create("missing.xml"), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.xml".)"));
  EXPECT_THAT(TakeNotes(), ElementsAre("module created shop", "app created shop"));
  EXPECT_EQ(kivGetViewScriptEngine(first), kivGetViewScriptEngine(second));
  EXPECT_NE(kivGetViewHandle(first), kivGetViewHandle(second));
  // The path is matched as it was given: with a slash appended, the same folder does not count as
  // running.
  EXPECT_EQ(kivCheckApplicationExisted((package_.Path() + '/').c_str()), 0);

  kivDestroyView(first);
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 1);
  EXPECT_NE(kivGetModuleRegister(Path()), nullptr);
  kivActivateUIView(second);
  kivDeactivateUIView(second);
  // The weak pointer has to be taken while the handle is still valid. It does not keep the
  // application alive, so it can show below that nothing else does either.
  const WeakPtr<Application> application = FromHandle(kivGetViewHandle(second))->GetApplication();
  kivDestroyView(second);
  // The host hears of the end before the script's exit handler runs, and the engine still works at
  // that point, or "exit" could not be noted.
  EXPECT_THAT(TakeNotes(),
              ElementsAre("active true", "active false", "module destroyed -", "app destroyed shop", "exit"));
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 0);
  EXPECT_EQ(kivGetModuleRegister(Path()), nullptr);
  EXPECT_FALSE(application);
}

TEST_F(ViewManagerTest, AFirstViewThatFailsEndsItsApplicationAgain) {
  // The cast gives both elements one type, without which the list could not be deduced. The null
  // name has no file to report, so a log line is expected for the missing file alone.
  for (const char* name : {"missing.xml", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(Create(name), nullptr);
    if (name) {
      EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.xml".)"));
    }
    // The application starts completely before the view is loaded, so a failed first view still
    // yields a full start and a full end.
    EXPECT_THAT(TakeNotes(), ElementsAre("module created shop", "app created shop", "module destroyed -",
                                         "app destroyed shop", "exit"));
    EXPECT_EQ(kivCheckApplicationExisted(Path()), 0);
  }
}

TEST_F(ViewManagerTest, MountsTheFoldersAndNeedsNoEntryDescription) {
  const Testing::TempDir dir({{"s/v.xml", R"(<View id="storage"/>)"},
                              {"r/v.xml", R"(<View id="resource"/>)"},
                              {"c/v.xml", R"(<View id="cache"/>)"}});
  // Each v.xml carries the name of its mount as its id, so the name of the root view tells which
  // folder was really read.
  for (const std::string mount : {"storage", "resource", "cache"}) {
    KivViewHandle* const handle = kivCreateView(dir.Path().c_str(), (mount + ":v.xml").c_str(), dir.Path("s").c_str(),
                                                dir.Path("r").c_str(), dir.Path("c").c_str(), {}, {});
    ASSERT_NE(handle, nullptr) << mount;
    // This line comes back in each round because destroying the only view ends the application,
    // and the next round starts another.
    EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "app.xml".)"));
    EXPECT_EQ(FromHandle(kivGetViewHandle(handle))->GetName(), mount);
    kivDestroyView(handle);
  }
}

TEST_F(ViewManagerTest, StartsAZipAsItStartsAFolder) {
  const Testing::Package zip({{"app.xml", R"(<Application id="zipped"><Script value="main.lua"/></Application>)"},
                              {"main.lua", "started = true"},
                              {"main.xml", R"(<View id="main"/>)"}},
                             Testing::PackageForm::kZip);
  KivViewHandle* const handle = kivCreateView(zip.Path().c_str(), "main.xml", nullptr, nullptr, nullptr, {}, {});
  ASSERT_NE(handle, nullptr);
  // The script has already run when the call returns.
  EXPECT_EQ(Eval(kivGetViewScriptEngine(handle), "started"), "true");
  EXPECT_EQ(FromHandle(kivGetViewHandle(handle))->GetName(), "main");
  EXPECT_EQ(kivCheckApplicationExisted(zip.Path().c_str()), 1);
  kivDestroyView(handle);
  EXPECT_EQ(kivCheckApplicationExisted(zip.Path().c_str()), 0);
}

TEST_F(ViewManagerTest, AViewMadeWhileThePackageStartsSharesItsApplication) {
  KivViewHandle* inner = nullptr;
  // This view comes and goes while the outer call is still starting the package. Its destruction
  // must not end the application, although no other view exists yet.
  once_in_["module created"] = [&] { kivDestroyView(Create()); };
  once_in_["app created"] = [&] { inner = Create(); };
  KivViewHandle* const outer = Create();
  EXPECT_THAT(TakeNotes(), ElementsAre("module created shop", "app created shop"));
  EXPECT_EQ(kivGetViewScriptEngine(inner), kivGetViewScriptEngine(outer));
  // The outer view goes first, so the inner one has to keep the application alive by itself.
  kivDestroyView(outer);
  kivDestroyView(inner);
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 0);
}

TEST_F(ViewManagerTest, AViewMadeWhileThePackageEndsGetsANewApplication) {
  for (const char* callback : {"module destroyed", "app destroyed"}) {
    KivViewHandle* const old = Create();
    // The global marks the old engine. Comparing engine pointers would prove less, as a new engine
    // may get the address of a freed one.
    Eval(kivGetViewScriptEngine(old), "old = true");
    KivViewHandle* fresh = nullptr;
    once_in_[callback] = [&] {
      // The path is already given up when the host is told of the end, which is why Create starts
      // a new application here instead of joining the dying one.
      EXPECT_EQ(kivCheckApplicationExisted(Path()), 0);
      fresh = Create();
    };
    kivDestroyView(old);
    // Finishing the old application must not remove the entry that the new one has made under the
    // same path.
    EXPECT_EQ(kivCheckApplicationExisted(Path()), 1);
    EXPECT_EQ(Eval(kivGetViewScriptEngine(fresh), "old"), "nil");
    kivDestroyView(fresh);
  }
}

// A package whose script has exited is no longer running: the next view starts it anew, and each of its old views is
// still a handle to give back, the last of which ends what is left of the old application.
TEST_F(ViewManagerTest, APackageThatHasExitedStartsAnewBesideItsOldViews) {
  KivViewHandle* const old = Create();
  KivViewHandle* const older = Create();
  // Exit runs the exit handler at once, but the host's destroy callbacks wait until the last old
  // view is given back.
  Eval(kivGetViewScriptEngine(old), "Exit()");
  EXPECT_THAT(TakeNotes(), ElementsAre("module created shop", "app created shop", "exit"));
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 0);
  EXPECT_EQ(kivGetModuleRegister(Path()), nullptr);

  KivViewHandle* const fresh = Create();
  ASSERT_NE(fresh, nullptr);
  EXPECT_THAT(TakeNotes(), ElementsAre("module created shop", "app created shop"));
  EXPECT_NE(kivGetViewScriptEngine(fresh), kivGetViewScriptEngine(old));
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 1);

  // Activation still succeeds on an old view but no longer reaches the script: the notes taken
  // below contain no "active true".
  EXPECT_EQ(kivActivateUIView(old), 1);
  kivDestroyView(old);
  // This is the last old view, so the host callbacks come now. "exit" is not noted a second time.
  kivDestroyView(older);
  EXPECT_THAT(TakeNotes(), ElementsAre("module destroyed -", "app destroyed shop"));
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 1);
  EXPECT_EQ(kivActivateUIView(fresh), 1);
  kivDestroyView(fresh);
  EXPECT_THAT(TakeNotes(), ElementsAre("active true", "module destroyed -", "app destroyed shop", "exit"));
  EXPECT_EQ(kivCheckApplicationExisted(Path()), 0);
}

TEST_F(ViewManagerTest, TheLastViewMayBeDestroyedUnderItsOwnHandler) {
  KivViewHandle* const handle = Create();
  const WeakPtr<Application> application = FromHandle(kivGetViewHandle(handle))->GetApplication();
  // The deactivate call runs the script's activate handler, which calls hook, so the handle is
  // destroyed while a call on it is still under way.
  Testing::Define(kivGetViewScriptEngine(handle), "hook", [handle] { kivDestroyView(handle); });
  // The call has to report success without touching the handle again. The application is gone once
  // it returns.
  EXPECT_EQ(kivDeactivateUIView(handle), 1);
  EXPECT_FALSE(application);
}

TEST_F(ViewManagerTest, TheDebugHookReachesRunningAndLaterApplications) {
  const lua_Hook hook = [](lua_State*, lua_Debug*) {};
  KivViewHandle* handle = Create();
  kivRegisterHookFunction(hook, LUA_MASKLINE);
  EXPECT_EQ(lua_gethook(kivGetViewScriptEngine(handle)->L), hook);
  // This ends the only application, so the hook found in the next one can only come from a setting
  // kept outside it.
  kivDestroyView(handle);

  handle = Create();
  EXPECT_EQ(lua_gethookmask(kivGetViewScriptEngine(handle)->L), LUA_MASKLINE);
  // The setting outlasts applications, so it is cleared here for the tests that follow as well as
  // for the running one.
  kivRegisterHookFunction(nullptr, 0);
  EXPECT_EQ(lua_gethook(kivGetViewScriptEngine(handle)->L), nullptr);
  kivDestroyView(handle);
}

TEST_F(ViewManagerTest, NullHandlesAndPathsFail) {
  kivDestroyView(nullptr);
  // One result that is not null or zero makes the whole chain true, so each of these calls has to
  // fail for the test to pass.
  EXPECT_FALSE(kivCreateView(nullptr, "main.xml", nullptr, nullptr, nullptr, {}, {}) || kivActivateUIView(nullptr) ||
               kivDeactivateUIView(nullptr) || kivBindContainer(nullptr, nullptr) || kivGetViewHandle(nullptr) ||
               kivGetViewScriptEngine(nullptr) || kivCheckApplicationExisted(nullptr) || kivGetModuleRegister(nullptr));
}

}  // namespace
}  // namespace Kiv
