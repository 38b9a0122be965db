#include <kiv/application.h>
#include <kiv/container.h>

#include <cstdio>

#include "support/HostLog.h"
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
  if (kivCanvasLockBits(canvas, nullptr, &bits)) {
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
    const auto file_system = MakeRef<FileSystemManager>();
    file_system->Mount("app:", package.Path());

    std::vector<std::string> calls;
    const ApplicationCallbacks callbacks = {
        .user = &calls,
        .onCreateView = [](void* user, KivView*) { static_cast<std::vector<std::string>*>(user)->push_back("view"); },
        .onDestroyView =
            [](void* user, KivView*, KivContainer* container) {
              static_cast<std::vector<std::string>*>(user)->push_back(container ? "destroyed shown" : "destroyed");
            },
        .onExit = [](void* user) { static_cast<std::vector<std::string>*>(user)->push_back("exit"); },
    };
    KivApplication* const app = kivCreateApplication(ToHandle(file_system.get()));
    Testing::InstallNote(kivGetScriptEngine(app));
    ASSERT_TRUE(kivSetApplicationCallback(app, &callbacks));
    ASSERT_TRUE(kivRunApplication(app, "app.xml"));
    KivView* const view = kivCreateRootView(app, "main.xml");
    ASSERT_NE(view, nullptr);

    ContainerEntryPoints entries{};
    const ContainerHostCallbacks host{};
    KivContainer* const container = kivCreateContainer(&entries, &host);
    ASSERT_TRUE(kivBindRootView(app, view, container));
    EXPECT_TRUE(kivActivateView(app, view));
    EXPECT_EQ(PaintedPixel(entries, container, {4, 4}, {2, 2}), 0xFFFF0000u);
    EXPECT_THAT(TakeNotes(), ElementsAre("created main.xml", "activated true"));

    kivDestroyRootView(app, view);
    kivDestroyContainer(container);
    EXPECT_TRUE(kivDestroyApplication(app));
    EXPECT_THAT(calls, ElementsAre("view", "destroyed shown", "exit"));
  }
}

TEST(ApplicationExportsTest, NullHandlesAndPointersFail) {
  TestApp running;
  KivApplication* const app = running.Handle();
  KivView* const view = ToHandle(&running.Describe("<View/>"));
  ::KivRect rect{};
  const ApplicationCallbacks callbacks{};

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
  EXPECT_EQ(kivGetRootViewCount(app), 1);
  EXPECT_EQ(kivGetRootViewCount(nullptr), -1);
}

TEST(ApplicationExportsTest, AnApplicationWithoutAFileSystemFindsNothing) {
  KivApplication* const app = kivCreateApplication(nullptr);
  EXPECT_EQ(kivRunApplication(app, "app.xml"), 0);
  EXPECT_EQ(kivCreateRootView(app, "main.xml"), nullptr);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre(R"(Cannot open "app.xml".)", R"(Cannot open "main.xml".)"));
  EXPECT_EQ(Testing::Eval(kivGetScriptEngine(app), "type(__APP)"), "userdata");
  EXPECT_EQ(kivDestroyApplication(app), 1);
}

TEST(ApplicationExportsTest, EachApplicationIsTheAppOfItsOwnScripts) {
  const TestApp first;
  const TestApp second;
  for (const TestApp* app : {&first, &second}) {
    char address[64];
    std::snprintf(address, sizeof address, "userdata: %p", static_cast<void*>(app->Handle()));
    EXPECT_EQ(app->Eval("tostring(__APP)"), address);
  }
}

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

  kivDestroyRootView(other.Handle(), ToHandle(first.get()));
  EXPECT_EQ(kivGetRootViewCount(handle), 2);
  app.End();
  EXPECT_TRUE(!first && second);
  kivDestroyRootView(handle, ToHandle(second.get()));
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace Kiv
