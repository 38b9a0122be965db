#include <kiv/application.h>

#include "app/view/Controller.h"
#include "app/view/Layout.h"
#include "support/Package.h"
#include "support/Test.h"

// Nothing in this program runs an application before its test does, as nothing need in a host that builds its views
// piecewise.
namespace Kiv {
namespace {

TEST(PiecewiseHostTest, BuildsEveryElementOfAViewBeforeAnyRun) {
  const Testing::Package package({{"main.xml", R"(<View size="40,40">
                                                    <Text id="text" value="a"/><Image id="image"/>
                                                    <Canvas id="canvas" size="4,4"/><TextBox id="box"/>
                                                    <View id="view"><Controller type="Button"/>
                                                      <Layout type="ListLayout"/></View>
                                                  </View>)"}});
  const auto file_system = MakeRef<FileSystemManager>();
  file_system->Mount("app:", package.Path());
  KivApplication* const app = kivCreateApplication(ToHandle(file_system.get()));
  View* const view = FromHandle(kivCreateRootView(app, "main.xml"));
  ASSERT_NE(view, nullptr);

  std::vector<std::string> children;
  for (const UIObject* child = view->GetFirstChild(); child; child = child->GetNextSibling()) {
    children.push_back(child->GetName() + ' ' + child->GetTypeName());
  }
  EXPECT_THAT(children, ElementsAre("text Text", "image Image", "canvas Canvas", "box TextBox", "view View"));
  // Controllers and layouts are known as early as the elements.
  const View* const inner = view->FindChildView("view");
  ASSERT_TRUE(inner && inner->GetController() && inner->GetLayout());
  EXPECT_EQ(inner->GetController()->GetTypeName(), std::string("Button"));
  EXPECT_EQ(inner->GetLayout()->GetTypeName(), std::string("ListLayout"));
  kivDestroyRootView(app, ToHandle(view));
  kivDestroyApplication(app);
}

}  // namespace
}  // namespace Kiv
