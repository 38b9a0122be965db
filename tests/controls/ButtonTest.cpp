#include "controls/CheckBox.h"
#include "controls/ControlTest.h"
#include "controls/RadioButton.h"

namespace Kiv::Testing {
namespace {

constexpr KivPoint kInside{5, 5};
constexpr KivPoint kOutside{50, 5};

class ButtonTest : public ControlTest {
 protected:
  void ShowButton(const std::string& controller, std::vector<std::string> textures) {
    textures_ = std::move(textures);
    std::string parts = "<Controller " + controller + "/>";
    for (const std::string& name : textures_) parts += "<Texture id='" + name + "'/>";
    Show("<View size='100,20'><View id='b' size='20,20'>" + parts + "</View></View>");
    LogCustomEvents("b");
  }

  // The names of all visible textures, run together.
  std::string Look() const {
    std::string look;
    for (const std::string& name : textures_) look += Find("b").GetTexture(name)->GetVisible() ? name : "";
    return look;
  }

  std::vector<std::string> textures_;
};

TEST_F(ButtonTest, FollowsTheMouseAndRaisesOnlyLeftClicks) {
  ShowButton("type='Button'", {"Normal", "MouseHover", "MouseDown"});
  EXPECT_EQ(Look(), "Normal");
  surface_->Move(kInside);
  EXPECT_EQ(Look(), "MouseHover");
  surface_->Press(kInside, KIV_MOUSE_RIGHT);
  EXPECT_EQ(Look(), "MouseHover");
  surface_->Release(kInside, KIV_MOUSE_RIGHT);
  surface_->Press(kInside);
  surface_->Move(kOutside);
  EXPECT_EQ(Look(), "MouseDown");
  surface_->Release(kOutside);
  EXPECT_EQ(Look(), "Normal");

  surface_->Click(kInside, KIV_MOUSE_RIGHT);
  surface_->Click(kInside);
  EXPECT_THAT(Take(), ElementsAre("b OnClick"));
}

TEST_F(ButtonTest, FallsBackToTheTexturesThatItHas) {
  for (const std::vector<std::string>& textures : {std::vector<std::string>{"Normal"}, {"Normal", "MouseHover"}}) {
    ShowButton("type='Button'", textures);
    surface_->Move(kInside);
    surface_->Press(kInside);
    EXPECT_EQ(Look(), textures.back());
  }
}

TEST_F(ButtonTest, DisablingEndsAPress) {
  ShowButton("type='Button'", {"Normal", "MouseHover", "MouseDown"});
  surface_->Move(kInside);
  surface_->Press(kInside);
  Find("b").SetEnable(false);
  surface_->Release(kInside);
  Find("b").SetEnable(true);
  EXPECT_EQ(Look(), "Normal");
}

// A control that leaves its tree, by itself or with a view around it, ends its press and its hover there, so that it
// looks as it should wherever it goes. One that goes back at once, brought to the front, still clicks.
TEST_F(ButtonTest, LeavingTheTreeEndsThePressAndTheHover) {
  textures_ = {"Normal", "MouseHover", "MouseDown"};
  const std::string button =
      "<Controller type='Button'/><Texture id='Normal'/><Texture id='MouseHover'/>"
      "<Texture id='MouseDown'/>";
  Show("<View size='100,20'><View id='panel' size='50,20'><View id='b' size='20,20'>" + button +
       "</View></View><View id='c' margin='60,0,0,0' size='20,20'>" + button + "</View></View>");
  LogCustomEvents("b");
  const RefPtr panel = &Find("panel");
  const RefPtr b = &Find("b");
  const auto look = [&] {
    std::string names;
    for (const std::string& name : textures_) names += b->GetTexture(name)->GetVisible() ? name : "";
    return names;
  };
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "hovered");
    surface_->Move(kInside);
    if (pressed) surface_->Press(kInside);
    root_->DeleteChild(panel.get());
    EXPECT_EQ(look(), "Normal");
    root_->AddChild(panel.get());
    EXPECT_EQ(look(), "Normal");
    if (pressed) surface_->Release(kInside);
    surface_->Move({90, 5});
  }
  surface_->Move(kInside);
  On(b->mouse_down_event, [&] {
    panel->DeleteChild(b.get());
    panel->AddChild(b.get());
  });
  surface_->Click(kInside);
  EXPECT_THAT(Take(), ElementsAre("b OnClick"));
  EXPECT_NE(look(), "MouseDown");
}

// A script that removes its own control as the mouse enters or presses it: the control hears that it left before it
// would hear the enter or the press, and must not take up a look afterwards. Put back with the mouse away, it is
// Normal.
TEST_F(ButtonTest, AControlThatItsOwnScriptRemovesKeepsNoLook) {
  app_.Eval("function gone(sender) local p = sender:GetParent() if p then p:DeleteChild(sender) end end");
  for (const std::string type : {"Button", "ComboBox", "CheckBox", "RadioButton"}) {
    for (const std::string event : {"OnMouseEnter", "OnMouseDown", "OnMouseUp", "OnClick"}) {
      SCOPED_TRACE(type + " " + event);
      // A combo box opened by the press stays open: that is its state, not a look of the mouse.
      if (type == "ComboBox" && (event == "OnMouseUp" || event == "OnClick")) continue;
      const bool checkable = type == "CheckBox" || type == "RadioButton";
      textures_ = {"Normal", "MouseHover", "MouseDown"};
      if (checkable) {
        textures_ = {"CheckedNormal",   "CheckedMouseHover",   "CheckedMouseDown",
                     "UncheckedNormal", "UncheckedMouseHover", "UncheckedMouseDown"};
      }
      std::string textures;
      for (const std::string& name : textures_) textures += "<Texture id='" + name + "'/>";
      Show("<View size='100,20'><View id='b' size='20,20'><Event><" + event +
           " value='gone'/></Event><Controller type='" + type + "'/>" + textures + "</View></View>");
      const RefPtr b = &Find("b");
      surface_->Move(kInside);
      surface_->Click(kInside);
      surface_->Move({90, 5});
      root_->AddChild(b.get());
      std::string look;
      for (const std::string& name : textures_) look += b->GetTexture(name)->GetVisible() ? name : "";
      EXPECT_THAT(look, testing::AnyOf("Normal", "CheckedNormal", "UncheckedNormal"));
    }
  }
  // One that its script brings to the front, out of its parent and back, still clicks.
  app_.Eval("function front(sender) local p = sender:GetParent() p:DeleteChild(sender) p:AddChild(sender) end");
  textures_ = {"Normal", "MouseHover", "MouseDown"};
  Show(
      "<View size='100,20'><View id='panel' size='50,20'><View id='b' size='20,20'><Event><OnMouseDown "
      "value='front'/></Event><Controller type='Button'/><Texture id='Normal'/><Texture id='MouseHover'/>"
      "<Texture id='MouseDown'/></View></View></View>");
  LogCustomEvents("b");
  surface_->Move(kInside);
  surface_->Click(kInside);
  EXPECT_THAT(Take(), ElementsAre("b OnClick"));
}

// What its script does as the mouse enters or presses a button decides its look: brought to the front, it is still
// under the pointer and shows it; with its panel taken out of the tree, or disabled, it is Normal once the mouse has
// gone and it is back.
TEST_F(ButtonTest, ItsScriptsChangeOfPlaceOrStateDecidesItsLook) {
  app_.Eval(R"(
    function front(sender) local p = sender:GetParent() p:DeleteChild(sender) p:AddChild(sender) end
    function close(sender) local p = sender:GetParent() p:GetParent():DeleteChild(p) end
    function off(sender) sender:SetEnable(false) end)");
  textures_ = {"Normal", "MouseHover", "MouseDown"};
  const auto look = [&](View& b) {
    std::string names;
    for (const std::string& name : textures_) names += b.GetTexture(name)->GetVisible() ? name : "";
    return names;
  };
  for (const std::string event : {"OnMouseEnter", "OnMouseDown"}) {
    for (const std::string function : {"front", "close", "off"}) {
      SCOPED_TRACE(event + " " + function);
      Show("<View size='100,20'><View id='panel' size='50,20'><View id='b' size='20,20'><Event><" + event + " value='" +
           function +
           "'/></Event><Controller type='Button'/><Texture id='Normal'/><Texture id='MouseHover'/>"
           "<Texture id='MouseDown'/></View></View></View>");
      const RefPtr panel = &Find("panel");
      const RefPtr b = &Find("b");
      surface_->Move(kInside);
      if (function == "front") {
        surface_->Move({6, 6});
        if (event == "OnMouseEnter") {
          EXPECT_EQ(look(*b), "MouseHover");
        }
        surface_->Press({6, 6});
        EXPECT_EQ(look(*b), "MouseDown");
        surface_->Release({6, 6});
        continue;
      }
      surface_->Click(kInside);
      surface_->Move({90, 5});
      if (function == "close") root_->AddChild(panel.get());
      b->SetEnable(true);
      EXPECT_EQ(look(*b), "Normal");
    }
  }
}

TEST_F(ButtonTest, ACheckBoxTogglesAndReportsEachChangeOnce) {
  ShowButton("type='CheckBox' checked='True'", {"CheckedNormal", "UncheckedNormal", "CheckedMouseHover",
                                                "UncheckedMouseHover", "CheckedMouseDown", "UncheckedMouseDown"});
  EXPECT_EQ(Look(), "UncheckedNormal");
  surface_->Move(kInside);
  surface_->Press(kInside);
  EXPECT_EQ(Look(), "UncheckedMouseDown");
  surface_->Release(kInside);
  EXPECT_EQ(Look(), "UncheckedMouseHover");
  surface_->Click(kInside);
  EXPECT_EQ(Look(), "CheckedMouseHover");
  ControllerOf<CheckBox>("b").SetChecked(true);
  surface_->Click(kInside);
  EXPECT_THAT(Take(), ElementsAre("b OnCheckedChanged true", "b OnCheckedChanged false"));
}

TEST_F(ButtonTest, AReplacedControllerHearsAndDoesNothing) {
  ShowButton("type='CheckBox' checked='true'", {});
  const RefPtr box = &ControllerOf<CheckBox>("b");
  Find("b").SetController(&*app_, nullptr);
  box->SetChecked(false);
  EXPECT_TRUE(Find("b").GetSelected());
  Find("b").SetSelected(false);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(ButtonTest, RadioButtonsWithOneParentExcludeEachOther) {
  Show(R"(<View id="group" size="100,20"><Layout type="ListLayout" orientation="Horizontal"/>
            <View id="one" size="20,20"><Controller type="RadioButton" checked="true"/></View>
            <View id="two" size="20,20"><Controller type="RadioButton"/></View>
            <View id="box" size="20,20"><Controller type="CheckBox" checked="true"/></View>
            <View><View id="other" size="20,20"><Controller type="RadioButton" checked="true"/></View></View>
          </View>)");
  for (const char* id : {"one", "two", "box", "other"}) LogCustomEvents(id);

  surface_->Click({25, 5});
  surface_->Click({25, 5});
  EXPECT_THAT(Take(), ElementsAre("one OnCheckedChanged false", "two OnCheckedChanged true"));

  Find("group").AddChild(&Find("other"));
  EXPECT_THAT(Take(), ElementsAre("two OnCheckedChanged false"));

  // A radio button that joins a group checked leaves the group alone until one of them changes.
  Find("two").SetController(&*app_, nullptr);
  Find("two").SetSelected(true);
  Find("two").SetController(&*app_, MakeRef<RadioButton>().get());
  EXPECT_TRUE(Find("other").GetSelected());
  EXPECT_THAT(Take(), IsEmpty());
  ControllerOf<RadioButton>("two").SetChecked(false);
  ControllerOf<RadioButton>("two").SetChecked(true);
  EXPECT_FALSE(Find("other").GetSelected());
  EXPECT_THAT(Take(),
              ElementsAre("two OnCheckedChanged false", "other OnCheckedChanged false", "two OnCheckedChanged true"));
  ControllerOf<RadioButton>("other").SetChecked(true);
  Take();

  // A listener that refuses the change leaves one button checked, not none.
  On(Find("other").custom_event, [&] { ControllerOf<RadioButton>("other").SetChecked(true); });
  surface_->Click(kInside);
  EXPECT_FALSE(Find("one").GetSelected());
  EXPECT_TRUE(Find("other").GetSelected());
}

}  // namespace
}  // namespace Kiv::Testing
