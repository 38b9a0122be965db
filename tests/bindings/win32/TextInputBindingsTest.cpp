#include "support/Package.h"
#include "support/Test.h"

// The text box and the window are the system's own, so what they keep is seen only on Windows.
namespace Kiv {
namespace {

using Testing::TestApp;

const Testing::Files kPackage = {
    {"form.xml", R"(<View id="form" size="200,100">
                      <View id="field" size="200,30"><TextBox id="Edit" size="180,30"/><Controller type="Edit"/></View>
                    </View>)"},
    {"window.xml", R"(<View id="main" size="120,80"><Controller type="Window"/></View>)"},
};

TEST(TextInputBindingsTest, AnEditTakesAnyValueAsItsText) {
  TestApp app(kPackage);
  app.Eval("field = CreateRootView('form.xml'):GetChild('field')");
  const std::pair<const char*, const char*> cases[] = {
      {"field:SetText(12.5); return field:GetText()", "12.5"},
      {"field:SetText(true); return field:GetText()", "true"},
      {"field:SetText(nil); return field:GetText()", ""},
      {"field:SetText('Grüße'); return field:GetText(), field:GetLineCount()", "Grüße 1"},
      {"field:SetSel(1, 3); return field:GetSel()", "1 3"},
      {"field:SetMaxLength(3); return field:GetMaxLength(), field:GetText()", "3 Grü"},
      {"field:SetReadOnly(true); field:SetMultiline(true); return field:GetReadOnly(), field:GetMultiline()",
       "true true"},
      {"field:SetTextColor(0xFF336699); return field:GetTextColor() == 0xFF336699", "true"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app.Eval(code), expected) << code;
}

TEST(TextInputBindingsTest, ATextBoxKeepsItsTextAndSettings) {
  TestApp app(kPackage);
  app.Eval("box = UI.TextBox(); box:SetSize(100, 20); CreateRootView('form.xml'):AddChild(box)");
  const std::pair<const char*, const char*> cases[] = {
      {"box:SetValue('abc'); return box:GetValue()", "abc"},
      {"box:SetPassword(true); return box:GetPassword()", "true"},
      {"box:SetFont('Arial'); return box:GetFont()", "Arial"},
      {"return select('#', box:GetSel())", "2"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app.Eval(code), expected) << code;
}

TEST(TextInputBindingsTest, AWindowIsShownNamedAndClosed) {
  TestApp app(kPackage);
  app.Eval("main = CreateRootView('window.xml')");
  const std::pair<const char*, const char*> cases[] = {
      {"main:SetCaption('Grüße'); main:ShowWindow(); main:SetTopMost(true); return main:IsTopMost()", "true"},
      {"main:SetTopMost(false); main:HideWindow(); main:SetForegroundWindow(); return main:IsTopMost()", "false"},
      {"main:CloseWindow(); return main:GetID()", "main"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app.Eval(code), expected) << code;
}

}  // namespace
}  // namespace Kiv
