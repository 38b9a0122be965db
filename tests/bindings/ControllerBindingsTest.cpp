/*
 * Checks what Lua sees of controllers: a view offers the methods of its controller beside its own,
 * and each method checks the view it is called on. The cases pair a piece of Lua with the text of
 * its results, separated by spaces, or with a part of its error. They share one script state and
 * the global `form`, so a case sees what earlier ones in the same test have changed.
 */
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TakeNotes;
using Testing::TestApp;

// The ids are the names by which the scripts find the views. The Text in the list's template is
// called "label", so an item made from {label = 'a'} shows that value there.
const Testing::Files kPackage = {
    {"form.xml", R"(<View id="form" size="200,200">
                      <View id="check" size="10,10"><Controller type="CheckBox"/></View>
                      <View id="radio" size="10,10"><Controller type="RadioButton"/></View>
                      <View id="button" size="10,10"><Controller type="Button"/></View>
                      <View id="hbar" size="100,10"><View id="thumb" size="10,10"/><Controller type="HScrollBar"/></View>
                      <View id="vbar" size="10,100"><View id="thumb" size="10,10"/><Controller type="VScrollBar"/></View>
                      <View id="list" size="100,60">
                        <Template id="ListItem" size="30,20"><Text id="label"/></Template>
                        <Controller type="ListView"/>
                      </View>
                      <View id="scroll" size="50,50"><Controller type="ScrollView"/></View>
                      <View id="field" size="50,20"><Controller type="Edit"/></View>
                    </View>)"},
};

class ControllerBindingsTest : public testing::Test {
 protected:
  // `form` has to be a global, because a local would end with this chunk and the later ones could
  // not reach it.
  ControllerBindingsTest() { app_.Eval("form = CreateRootView('form.xml')"); }

  TestApp app_{kPackage};
};

TEST_F(ControllerBindingsTest, AViewCallsItsControllersMethods) {
  // A range is kept as given, even 10 to 5. For the vertical bar, a range up to 100 with a page of
  // 10 leaves 90 as the last position, so 500 becomes 90 and -5 becomes 0; the final 0 counts the
  // results of SetPosition. The button has no GetChecked, and reading the name with a dot shows
  // nil without calling it.
  const std::pair<const char*, const char*> cases[] = {
      {"local c = form:GetChild('check'); c:SetChecked(true); return c:GetChecked()", "true"},
      {"local r = form:GetChild('radio'); r:SetChecked(true); return r:GetChecked(), r:GetID()", "true radio"},
      {"local b = form:GetChild('button'); return b.GetChecked, b:GetID()", "nil button"},
      {"local b = form:GetChild('hbar'); b:SetRange(10, 5); return b:GetRange()", "10 5"},
      {"local b = form:GetChild('hbar'); b:SetScrollStep(3); b:SetPageSize(4); return b:GetScrollStep(), "
       "b:GetPageSize()",
       "3 4"},
      {"local b = form:GetChild('vbar'); b:SetRange(0, 100); b:SetPageSize(10); b:SetPosition(500); "
       "local far = b:GetPosition(); b:SetPosition(-5); return far, b:GetPosition(), select('#', b:SetPosition(1))",
       "90 0 0"},
      {"local s = form:GetChild('scroll'); s:SetScrollStep(7, 8); s:SetAutoHideHorz(true); "
       "return s:GetAutoHideHorz(), s:GetAutoHideVert(), s:GetScrollStep()",
       "true false 7 8"},
      {"return form:GetChild('check'):GetController():GetType()", "CheckBox"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
}

TEST_F(ControllerBindingsTest, ObjectMethodsOfAControllerClassActOnTheView) {
  // AttachEvent, SetID and GetID belong to every object, but here they are called on a view whose
  // controller adds methods. The new id must be the one that native code finds and that the sender
  // reports.
  app_.Eval(R"(check = form:GetChild('check')
               check:AttachEvent('OnClick', function(sender) note('clicked', sender:GetID()) end)
               check:SetID('renamed'))");
  (*app_).GetRootView("form")->GetUIObject("renamed")->FireClick({1, 1}, 1, 0);
  EXPECT_THAT(TakeNotes(), Contains("clicked renamed"));
}

TEST_F(ControllerBindingsTest, AHandlerGetsTheControllersMethodsOnItsSender) {
  app_.Eval(R"(form:GetChild('check'):AttachEvent('OnClick', function(sender) note(sender:GetChecked()) end))");
  // Collected first, so that nothing the script held before could lend the sender its methods.
  app_.Eval("collectgarbage()");
  (*app_).GetRootView("form")->GetUIObject("check")->FireClick({1, 1}, 1, 0);
  // Either answer will do: what matters is that the sender has the method, not whether the click
  // has already toggled the box.
  EXPECT_THAT(TakeNotes(), ElementsAre(testing::AnyOf("true", "false")));
}

TEST_F(ControllerBindingsTest, ListsMakeItemsFromValues) {
  // These cases are one sequence on the same list, so their order matters. Two items are added and
  // "c" goes in front, which makes three, so index 3 is past the end and gives nil. Selecting 9 is
  // ignored and leaves 1 selected. Once the list is cleared, the selection is -1.
  const std::pair<const char*, const char*> cases[] = {
      {"local l = form:GetChild('list'); l:AddItem({label = 'a'}); l:AddItem({label = 'b'}); return l:GetItemCount()",
       "2"},
      {"local l = form:GetChild('list'); return l:InsertItem(0, {label = 'c'}), l:GetItemCount()", "0 3"},
      {"local l = form:GetChild('list'); return l:GetItem(0):GetChild('label'):GetValue(), l:GetItem(3)", "c nil"},
      {"local l = form:GetChild('list'); l:SetSelectItem(1); l:SetSelectItem(9); return l:GetSelectItem()", "1"},
      {"local l = form:GetChild('list'); l:DeleteItem(0); return l:GetItemCount()", "2"},
      {"local l = form:GetChild('list'); l:ClearItems(); return l:GetItemCount(), l:GetSelectItem()", "0 -1"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
}

TEST_F(ControllerBindingsTest, TextInputAndWindowsHaveTheirClassesEverywhere) {
  // Without the system's text services there is no text to keep, but the methods are there and check their receiver.
  app_.Eval("box = UI.TextBox()");
  // The 0 counts the results of SetValue, which returns none. GetLineCount is only looked up, not
  // called.
  EXPECT_EQ(app_.Eval("return box:GetType(), select('#', box:SetValue('x')), type(box.GetLineCount)"),
            "TextBox 0 function");
  // The dot passes the receiver by hand, so a method of one class can be tried on an object of
  // another.
  EXPECT_THAT(app_.ErrorOf("box.SetSel(UI.Text(), 1, 2)"), HasSubstr("TextBox expected, got userdata"));
  // An Edit without its text box answers as if empty.
  EXPECT_EQ(
      app_.Eval("local field = form:GetChild('field'); field:SetText('x'); return field:GetText(), field:GetSel()"),
      " 0 0");
  EXPECT_THAT(app_.ErrorOf("form:GetChild('field').GetText(form:GetChild('check'))"),
              HasSubstr("Edit expected, got userdata"));
}

TEST_F(ControllerBindingsTest, TheReceiverMustHaveThatController) {
  // Most cases take a method from one view and call it on something else. The controller's type
  // must match exactly: a radio button has a GetChecked too, but not the one of a CheckBox, and
  // the two scroll bars differ in the same way. The first case fails earlier, since a scroll bar
  // has no GetChecked to call. The last shows that the receiver is the view and not the controller
  // itself.
  const std::pair<const char*, const char*> cases[] = {
      {"local c = form:GetChild('check'); form:GetChild('hbar').GetChecked(c)", "attempt to call a nil value"},
      {"local g = form:GetChild('check').GetChecked; g(form:GetChild('radio'))", "CheckBox expected, got userdata"},
      {"local g = form:GetChild('check').GetChecked; g(form)", "CheckBox expected, got userdata"},
      {"local g = form:GetChild('check').GetChecked; g({})", "CheckBox expected, got table"},
      {"local p = form:GetChild('vbar').GetPosition; p(form:GetChild('hbar'))", "VScrollBar expected, got userdata"},
      {"local g = form:GetChild('check').GetChecked; g(form:GetChild('check'):GetController())",
       "View expected, got userdata"},
  };
  // Compares only a part, as the message may have more text around it.
  for (const auto& [code, expected] : cases) EXPECT_THAT(app_.ErrorOf(code), HasSubstr(expected)) << code;
}

}  // namespace
}  // namespace Kiv
