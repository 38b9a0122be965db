/*
 * Drives an application as an embedding host does, through the exported C functions, and checks
 * their results together with what the host's callbacks see. Where pixels matter,
 * kivCreateContainer fills in a set of entry points, a view is bound to the container, and
 * PaintedPixel paints it to read one point. Two tests build the application with
 * kivCreateApplication, while the others take a TestApp and pass on its Handle(). A container is
 * destroyed after the view that it showed has left the application.
 */
#include <kiv/application.h>
#include <kiv/container.h>

#include <cstdio>

#include "foundation/Strings.h"
#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Png.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::PackageForm;
using Testing::TakeNotes;
using Testing::TestApp;

// The colour at one point of what a host-painted container shows, painted through the C interface alone.
uint32_t PaintedPixel(const ContainerEntryPoints& entries, KivContainer* container, KivSize size, KivPoint point) {
  const CanvasHandle canvas = kivCreateContainerCanvas(size.width, size.height);
  entries.paint(container, canvas, 0, 0, size.width, size.height);
  LockedBits bits{};
  uint32_t pixel = 0;
  // If the lock fails the pixel stays 0, which is transparent black and so matches none of the
  // opaque colours that the tests expect.
  if (kivCanvasLockBits(canvas, nullptr, &bits)) {
    // rowBytes counts bytes but the pointer steps by four-byte pixels, hence the division. With 16
    // bytes a row, point {2, 2} is at index 2 * 16 / 4 + 2 = 10.
    pixel = static_cast<const uint32_t*>(bits.pixels)[point.y * bits.rowBytes / 4 + point.x];
    kivCanvasUnlockBits(canvas);
  }
  kivCanvasDestroy(canvas);
  return pixel;
}

TEST(ApplicationExportsTest, AHostStartsAPackageFromAFolderOrAZipStepByStep) {
  for (const PackageForm form : {PackageForm::kFolder, PackageForm::kZip}) {
    const Testing::Package package({{"app.xml", R"(<Application id="steps"><Script value="main.lua"/>
                          <Event><OnCreateView value="created"/><OnActivate value="activated"/></Event>
                        </Application>)"},
                                    {"main.lua", R"(function created(view, name) note('created', name) end
                         function activated(view, active) note('activated', active) end)"},
                                    {"main.xml", R"(<View size="4,4"><Texture value="red.png"/></View>)"},
                                    {"red.png", Testing::SolidPng({4, 4}, 0xFFFF0000)}},
                                   form);
    // Mounted before the run, because app.xml, its script, the view and its picture are all read
    // from the package by relative names.
    const auto file_system = MakeRef<FileSystemManager>();
    file_system->Mount("app:", package.Path());

    // The callbacks are lambdas without captures, as C function pointers require, so they reach
    // this list through `user`. It gathers all three kinds of call in one sequence, which lets the
    // test check their order.
    std::vector<std::string> calls;
    const ApplicationCallbacks callbacks = {
        .user = &calls,
        .onCreateView = [](void* user, KivView*) { static_cast<std::vector<std::string>*>(user)->push_back("view"); },
        .onDestroyView =
            [](void* user, KivView*, KivContainer* container) {
              // The container is null for a view that is not bound to one, so the text records
              // whether the view was still shown when it went.
              static_cast<std::vector<std::string>*>(user)->push_back(container ? "destroyed shown" : "destroyed");
            },
        .onExit = [](void* user) { static_cast<std::vector<std::string>*>(user)->push_back("exit"); },
    };
    KivApplication* const app = kivCreateApplication(ToHandle(file_system.get()));
    // The handlers of main.lua call note, so it has to be there before the package runs and the
    // view is created.
    Testing::InstallNote(kivGetScriptEngine(app));
    ASSERT_TRUE(kivSetApplicationCallback(app, &callbacks));
    ASSERT_TRUE(kivRunApplication(app, "app.xml"));
    KivView* const view = kivCreateRootView(app, "main.xml");
    ASSERT_NE(view, nullptr);

    ContainerEntryPoints entries{};
    // All callbacks are null: a host that paints when it likes can do without them.
    const ContainerHostCallbacks host{};
    KivContainer* const container = kivCreateContainer(&entries, &host);
    ASSERT_TRUE(kivBindRootView(app, view, container));
    EXPECT_TRUE(kivActivateView(app, view));
    EXPECT_EQ(PaintedPixel(entries, container, {4, 4}, {2, 2}), 0xFFFF0000u);
    EXPECT_THAT(TakeNotes(), ElementsAre("created main.xml", "activated true"));

    // The view goes while it is still bound, which is why its callback gets the container. Only
    // then may the container go, and the application last, whose end gives the "exit".
    kivDestroyRootView(app, view);
    kivDestroyContainer(container);
    EXPECT_TRUE(kivDestroyApplication(app));
    EXPECT_THAT(calls, ElementsAre("view", "destroyed shown", "exit"));
  }
}

// A tick that ends the application, before or after its last change, still has that change painted.
TEST(ApplicationExportsTest, AHostShowsWhatTheTickThatExitedChanged) {
  for (const char* tick : {"paint() Exit()", "Exit() paint()"}) {
    SCOPED_TRACE(tick);
    // The handler stops its timer first, so the change and the Exit happen in one tick only. `%s`
    // takes the two calls in either order.
    TestApp app({{"main.lua", Format(R"(function paint() view:GetTexture('fill'):SetValue(0xFF0000FF) end
                                        ticker = Timer()
                                        ticker:SetInterval(10)
                                        ticker:AttachEvent('OnTimer', function(timer) timer:Stop() %s end))",
                                     tick)}});
    View& view = app.Describe(R"(<View size="4,4"><Texture id="fill" color="FFFF0000"/></View>)");
    ContainerEntryPoints entries{};
    int invalidations = 0;
    const ContainerHostCallbacks host{.user = &invalidations,
                                      .invalidate = [](void* user, int, int, int, int) { ++*static_cast<int*>(user); }};
    KivContainer* const container = kivCreateContainer(&entries, &host);
    ASSERT_TRUE(kivBindRootView(app.Handle(), ToHandle(&view), container));
    EXPECT_EQ(PaintedPixel(entries, container, {4, 4}, {2, 2}), 0xFFFF0000u);

    // Binding and the first paint may have invalidated already. Counting from zero here leaves
    // only what the tick causes.
    invalidations = 0;
    app.Eval("ticker:Start()");
    // A timer of 10 ms has ample time to fire within these 100 ms.
    Testing::RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(kivGetRootViewCount(app.Handle()), 0);
    EXPECT_GT(invalidations, 0);
    // The view has left the application by now, yet the container still paints its last picture,
    // blue in place of red. The container must therefore live until after this check.
    EXPECT_EQ(PaintedPixel(entries, container, {4, 4}, {2, 2}), 0xFF0000FFu);
    kivDestroyContainer(container);
  }
}

// The container's callbacks come from inside the table's changes, its binding and its emptying by Exit, and the host
// may end the application from either.
TEST(ApplicationExportsTest, AHostMayEndTheApplicationFromItsContainersCallbacks) {
  struct Host {
    KivApplication* app;
    bool armed = false;
    int ends = 0;
    void End() {
      // Binding calls the host in both rounds. In the round about the tick these early calls must
      // pass without effect, or the application would end before the tick.
      if (!armed) return;
      ++ends;
      // Exit may call the host again before it returns, so End can run inside itself. That is why
      // the test asks for at least one end and not for exactly one.
      FromHandle(app)->Exit();
    }
  };
  for (const bool from_set_rect : {true, false}) {
    SCOPED_TRACE(from_set_rect);
    TestApp app;
    View& view = app.Describe(R"(<View size="4,4"><Texture id="fill" color="FFFF0000"/></View>)");
    Host host{app.Handle(), from_set_rect};
    ContainerEntryPoints entries{};
    const ContainerHostCallbacks callbacks{
        .user = &host,
        .invalidate = [](void* user, int, int, int, int) { static_cast<Host*>(user)->End(); },
        .setRect = [](void* user, int, int, int, int) { static_cast<Host*>(user)->End(); }};
    KivContainer* const container = kivCreateContainer(&entries, &callbacks);
    // In the first round the application ends inside this call, so the view is not touched after
    // it.
    kivBindRootView(app.Handle(), ToHandle(&view), container);
    if (!from_set_rect) {
      // The batch of a tick: Exit empties the table, whose flush calls the host, which ends it again.
      host.armed = true;
      app->LockUpdate();
      app.Eval("view:GetTexture('fill'):SetValue(0xFF0000FF) Exit()");
      // The batch is closed on an application that has already ended. Its object is still there,
      // as the test's `app` holds it until the end of the round.
      app->UnlockUpdate();
    }
    EXPECT_GE(host.ends, 1);
    EXPECT_TRUE(app->HasEnded());
    EXPECT_EQ(kivGetRootViewCount(app.Handle()), 0);
    // In the first round nothing changed the fill, so it stays red. In the second the script made
    // it blue before Exit.
    EXPECT_EQ(PaintedPixel(entries, container, {4, 4}, {2, 2}), from_set_rect ? 0xFFFF0000u : 0xFF0000FFu);
    kivDestroyContainer(container);
  }
}

// A host may leave stale pixels wherever a view says it covers its rectangle.
TEST(ApplicationExportsTest, AViewIsOpaqueOnlyWhileItCoversItsRectangle) {
  // The first case is the control: the texture fills the view with an opaque colour. An alpha of
  // 254, one step below the full 255, is already enough to lose the opacity.
  const std::pair<const char*, int> kCases[] = {{"view:SetVisible(true)", 1},
                                                {"view:SetVisible(false)", 0},
                                                {"view:SetEnable(false)", 0},
                                                {"view:SetAlpha(254)", 0}};
  for (const auto& [change, opaque] : kCases) {
    SCOPED_TRACE(change);
    TestApp app;
    View& view = app.Describe(R"(<View size="4,4"><Texture color="FFFF0000"/></View>)");
    app.Eval(change);
    EXPECT_EQ(kivGetViewOpaque(ToHandle(&view)), opaque);
  }
}

TEST(ApplicationExportsTest, NullHandlesAndPointersFail) {
  TestApp running;
  KivApplication* const app = running.Handle();
  KivView* const view = ToHandle(&running.Describe("<View/>"));
  ::KivRect rect{};
  const ApplicationCallbacks callbacks{};

  // Where a function has two rows, each row makes another argument null and keeps the other valid,
  // as with kivSetRect, so that a 0 comes from that one argument.
  const int kResults[] = {
      kivRunApplication(nullptr, "app.xml"),
      kivDestroyApplication(nullptr),
      kivSetApplicationCallback(nullptr, &callbacks),
      kivSetApplicationCallback(app, nullptr),
      kivShowApplication(nullptr),
      kivHideApplication(nullptr),
      kivGetApplicationID(nullptr, nullptr, 0),
      kivGetRect(nullptr, &rect),
      kivGetRect(app, nullptr),
      kivSetRect(nullptr, &rect),
      kivSetRect(app, nullptr),
      kivBindRootView(app, view, nullptr),
      kivActivateView(nullptr, view),
      kivActivateView(app, nullptr),
      kivDeactivateView(nullptr, view),
      kivDeactivateView(app, nullptr),
      kivGetViewOpaque(nullptr),
  };
  EXPECT_THAT(kResults, Each(0));
  const void* const kHandles[] = {
      kivGetScriptEngine(nullptr),     kivGetFileSystem(nullptr),   kivCreateRootView(nullptr, "a"),
      kivCreateRootView(app, nullptr), kivGetRootView(nullptr, ""), kivGetRootView(app, nullptr),
  };
  EXPECT_THAT(kHandles, Each(nullptr));
  kivDestroyRootView(nullptr, view);
  kivDestroyRootView(app, nullptr);
  // kivDestroyRootView returns nothing, so the unchanged count is what shows that the two calls
  // above removed no view.
  EXPECT_EQ(kivGetRootViewCount(app), 1);
  // A null application gives -1, which a host can tell from the 0 of an application without views.
  EXPECT_EQ(kivGetRootViewCount(nullptr), -1);
}

// Without a file system each open fails and is logged under the name asked for, but the
// application is otherwise whole: its script engine runs, __APP is set, and it can be destroyed as
// usual.
TEST(ApplicationExportsTest, AnApplicationWithoutAFileSystemFindsNothing) {
  KivApplication* const app = kivCreateApplication(nullptr);
  EXPECT_EQ(kivRunApplication(app, "app.xml"), 0);
  EXPECT_EQ(kivCreateRootView(app, "main.xml"), nullptr);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre(R"(Cannot open "app.xml".)", R"(Cannot open "main.xml".)"));
  EXPECT_EQ(Testing::Eval(kivGetScriptEngine(app), "type(__APP)"), "userdata");
  EXPECT_EQ(kivDestroyApplication(app), 1);
}

// Both applications live at the same time, so an __APP shared between them would give one of them
// the other's address.
TEST(ApplicationExportsTest, EachApplicationIsTheAppOfItsOwnScripts) {
  const TestApp first;
  const TestApp second;
  for (const TestApp* app : {&first, &second}) {
    char address[64];
    // The expected address is printed with %p here as well, since its form differs between C
    // libraries.
    std::snprintf(address, sizeof address, "userdata: %p", static_cast<void*>(app->Handle()));
    EXPECT_EQ(app->Eval("tostring(__APP)"), address);
  }
}

// The result is the length without the terminator, whether or not anything is copied. "test" needs
// 4 + 1 bytes: a size of 4 leaves the dots untouched, and a size of 5 takes the whole text.
TEST(ApplicationExportsTest, TheIdIsCopiedOnlyWhole) {
  const TestApp app;
  char buffer[] = "......";
  EXPECT_EQ(kivGetApplicationID(app.Handle(), nullptr, 100), 4);
  EXPECT_EQ(kivGetApplicationID(app.Handle(), buffer, 4), 4);
  EXPECT_STREQ(buffer, "......");
  EXPECT_EQ(kivGetApplicationID(app.Handle(), buffer, 5), 4);
  EXPECT_STREQ(buffer, "test");
}

TEST(ApplicationExportsTest, AViewCanBeGivenBackToAnotherApplicationOrToOneThatIsGone) {
  TestApp app({{"main.xml", "<View/>"}});
  const TestApp other;
  KivApplication* const handle = app.Handle();
  const WeakPtr<View> first = FromHandle(kivCreateRootView(handle, "main.xml"));
  const WeakPtr<View> second = FromHandle(kivCreateRootView(handle, "main.xml"));

  // The other application does not have this view in its table, so the count here stays 2. The
  // call still gives up the hold that kivCreateRootView left with the caller.
  kivDestroyRootView(other.Handle(), ToHandle(first.get()));
  EXPECT_EQ(kivGetRootViewCount(handle), 2);
  app.End();
  // Ending the application drops what its table held. The first view had no other hold and is
  // gone, while the second lives on until the caller gives it back, even through the handle of the
  // ended application.
  EXPECT_TRUE(!first && second);
  kivDestroyRootView(handle, ToHandle(second.get()));
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace Kiv
