#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TestApp;

const Testing::Files kPackage = {
    {"tree.xml", R"(<View id="root" size="60,60">
                      <View id="a" size="20,20"><View id="grandchild" size="5,5"/></View>
                      <View id="b" pos="30,0" size="20,20"><Controller type="Button"/></View>
                      <View id="c" pos="0,30" size="20,20"><Controller type="CheckBox"/></View>
                    </View>)"},
};

class ViewBindingsTest : public testing::Test {
 protected:
  ViewBindingsTest() { app_.Eval("view = CreateRootView('tree.xml')"); }

  TestApp app_{kPackage};
};

TEST_F(ViewBindingsTest, ChildrenAreFoundAndWalked) {
  const std::pair<const char*, const char*> cases[] = {
      {"return view:GetChild('a'):GetID(), view:GetChild('grandchild')", "a nil"},
      {"return view:GetUIObject('grandchild'):GetID()", "grandchild"},
      {"return view:GetFirstChild():GetID(), view:GetLastChild():GetID()", "a c"},
      {"local a = view:GetChild('a'); return view:GetNextChild(a):GetID(), view:GetPrevChild(a)", "b nil"},
      {"return view:HitTest(35, 5), view:HitTest(100, 100)", "true false"},
      {"return view:GetController(), view:GetChild('b'):GetController()", "nil nil"},
      {"return view:GetTexture('none'), view:GetTemplate('none')", "nil nil"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
}

TEST_F(ViewBindingsTest, ChildrenAreAddedInsertedAndRemoved) {
  app_.Eval("made = UI.View(); made:SetID('made')");
  EXPECT_EQ(app_.Eval("return view:InsertChild(-5, made), view:GetChild('made')"), "-1 nil");
  EXPECT_EQ(app_.Eval("return view:InsertChild(1, made), view:GetNextChild(view:GetFirstChild()):GetID()"), "1 made");
  EXPECT_EQ(app_.Eval("return view:DeleteChild(made), view:DeleteChild(made), view:AddChild(made)"), "true false true");
  EXPECT_EQ(app_.Eval("return view:GetLastChild():GetID()"), "made");
  EXPECT_EQ(app_.Eval("return view:ClearChildren(), view:GetFirstChild()"), "true nil");
  EXPECT_THAT(app_.ErrorOf("view:AddChild(UI.View():GetController())"), HasSubstr("UIObject expected, got nil"));
}

TEST_F(ViewBindingsTest, FlagsAndOffsets) {
  const std::pair<const char*, const char*> cases[] = {
      {"local a = view:GetChild('a'); a:SetFloating(true); return a:IsFloating(), a:GetFloating()", "true true"},
      {"view:SetLayered(true); return view:GetLayered()", "true"},
      {"view:SetRelativePos(3, 4); return view:GetRelativePos()", "3 4"},
      {"return select('#', view:DoLayout())", "0"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
}

TEST_F(ViewBindingsTest, ConstructorsGiveObjectsOfTheApplication) {
  const std::pair<const char*, const char*> cases[] = {
      {"return UI.View():GetType(), UI.View():GetAutoSize()", "View false"},
      {"return UI.Text():GetType(), UI.Text():GetAutoSize()", "Text true"},
      {"return UI.Image():GetType(), UI.Image():GetAutoSize()", "Image true"},
      {"return UI.View(1, 2, 3):GetParent()", "nil"},
      {"return UI.View() ~= UI.View()", "true"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
  EXPECT_EQ(app_.Eval("return Platform.GetVersion(), Platform.GetMinVersion()"), "7 2");
}

TEST_F(ViewBindingsTest, TextAndImageProperties) {
  app_.Eval("text = UI.Text(); image = UI.Image()");
  const std::pair<const char*, const char*> cases[] = {
      {"text:SetTextColor(-1); return text:GetTextColor()", "0"},
      {"text:SetTextColor(4294967296); return text:GetTextColor()", "4294967295"},
      {"text:SetAlign(5); return text:GetAlign()", "5"},
      {"text:SetMultiline(true); text:SetEllipsis(true); return text:GetMultiline(), text:GetEllipsis()", "true true"},
      {"text:SetFont('missing'); return text:GetFont()", "missing"},
      {"text:SetValue('Hello'); return text:GetValue()", "Hello"},
      {"text:SetValue(1234567890123456); return text:GetValue()", "1234567890123456"},
      {"local a = UI.Text(); a:SetValue('Hello'); local b = UI.Text(); b:SetValue('H');"
       "return a:MeasureTextSize() > b:MeasureTextSize(), select('#', a:MeasureTextSize())",
       "true 2"},
      {"image:SetStretch(2); return image:GetStretch()", "2"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
  EXPECT_THAT(app_.ErrorOf("UI.Text().SetFont(UI.View(), 'x')"), HasSubstr("Text expected, got userdata"));
  EXPECT_THAT(app_.ErrorOf("text:GetStretch()"), HasSubstr("attempt to call a nil value"));
}

}  // namespace
}  // namespace Kiv
