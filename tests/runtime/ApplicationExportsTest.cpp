#include <kiv/application.h>

#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TestApp;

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
  EXPECT_EQ(Testing::Eval(kivGetScriptEngine(app), "type(__APP)"), "userdata");
  EXPECT_EQ(kivDestroyApplication(app), 1);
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
