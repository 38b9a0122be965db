/*
 * Shows nearly every control in one window and drives them with scripted clicks and then with
 * random input. One test checks after each step that repainting the invalidated part gives the
 * same picture as repainting everything. The other lets listeners change or delete controls while
 * these are still at work. Both draw their choices from one generator with a fixed seed, so a
 * failure comes back at the same step.
 */
#include <random>

#include "controls/Button.h"
#include "controls/Canvas.h"
#include "controls/ControlTest.h"
#include "controls/ListView.h"
#include "support/Png.h"

// All controls together.
namespace Kiv::Testing {
namespace {

// It has no controller of its own: each use in the gallery adds a check box or radio button
// controller, and gives the text to "label" by repeating that ID.
constexpr const char* kCheckable = R"(
<View size="90,20" margin="2,2,2,2">
  <Texture id="UncheckedNormal" color="FFDDDDDD"/><Texture id="CheckedNormal" color="FF77CC77"/>
  <Texture id="UncheckedMouseHover" color="FFEEEEAA"/><Text id="label" anchors="15" align="5"/>
</View>)";

// Used both for the free-standing list and for the drop-down of the combo box.
constexpr const char* kList = R"(
<View>
  <Texture color="FFF0F4FF"/>
  <Template id="ListItem" size="30,16" anchors="7"><Text id="label" autosize="true" margin="3,0,0,0"/></Template>
  <View template="VBar"/>
  <Controller type="ListView"/>
</View>)";

// The clicks in the repaint test depend on these sizes. A row of the first column is 20 high with
// a margin of 2 above and below, so the check box spans y 26 to 46 and the combo box y 98 to 118.
// The list fills x 94 to 174 with its scroll bar in the last 10. Moving anything here means moving
// those points too.
constexpr const char* kGallery = R"(
<View size="320,200">
  <Texture color="FFFFFFFF"/><Layout type="DockLayout"/>
  <View size="94,0" anchors="11">
    <Layout type="ListLayout"/>
    <View size="90,20" margin="2,2,2,2">
      <Texture id="Normal" color="FF4488DD"/><Texture id="MouseDown" color="FF224488"/><Controller type="Button"/>
      <Text value="Button" anchors="15" align="5" textcolor="FFFFFFFF"/>
      <View id="ToolTips" size="30,10"><Texture color="FFFFFF00"/></View>
    </View>
    <View template="checkable.xml"><Text id="label" value="Check box"/><Controller type="CheckBox"/></View>
    <View template="checkable.xml"><Text id="label" value="One"/><Controller type="RadioButton" checked="true"/></View>
    <View template="checkable.xml"><Text id="label" value="Other"/><Controller type="RadioButton"/></View>
    <View size="90,20" margin="2,2,2,2">
      <Texture id="Normal" color="FFDDDDDD"/><Texture id="MouseDown" color="FFAAAAAA"/>
      <View id="SelectItem" anchors="15"><Text id="label" anchors="15" align="5"/></View>
      <View id="DropDownList" template="list.xml" size="90,48" margin="0,20,0,0"/>
      <Controller type="ComboBox"/>
    </View>
  </View>
  <View id="list" template="list.xml" size="80,0" anchors="11"/>
  <Canvas id="canvas" size="146,70" anchors="2"/>
  <View anchors="15">
    <Layout type="DockLayout"/><View template="VBar"/><View template="HBar"/>
    <View id="ScrollContent" anchors="15">
      <Image value="picture.png" size="200,60"/>
      <Text size="150,150" margin="0,60,0,0" multiline="true" value="A text that is broken into several lines."/>
    </View>
    <Controller type="ScrollView" autoHideHorz="true" autoHideVert="true"/>
  </View>
</View>)";

class GalleryTest : public ControlTest {
 protected:
  GalleryTest()
      : ControlTest({{"checkable.xml", kCheckable},
                     {"list.xml", kList},
                     {"picture.png", EncodePng({2, 2}, {kRed, kGreen, kBlue, kWhite})}}) {}

  void ShowGallery() {
    Show(kGallery);
    // Twenty items of height 16 need 320, more than the list's 200 and the drop-down's 48, so both
    // lists have something to scroll.
    for (int i = 0; i < 20; ++i) {
      const KivData value = Json(Format(R"({"label": "Item %d"})", i));
      for (const char* id : {"list", "DropDownList"}) ControllerOf<ListView>(id).AddItem(value);
    }
    Canvas& canvas = Find<Canvas>("canvas");
    const RefPtr gradient = canvas.CreateRadialGradient(30, 25, 2, 40, 35, 30);
    gradient->AddColorStop(0, kWhite);
    gradient->AddColorStop(1, kRed);
    canvas.SetFillGradient(*gradient);
    canvas.Circle(40, 35, 28);
    canvas.Fill();
    // No BeginPath comes before this, so the circle is still part of the path and the stroke
    // outlines it along with the curve.
    canvas.MoveTo(75, 60);
    canvas.BezierCurveTo(90, -30, 120, 100, 140, 10);
    canvas.SetStrokeWidth(3);
    canvas.Stroke();
  }

  // The pointers are plain and do not keep the objects alive, so the result must be fetched again
  // after anything that may change the tree.
  std::vector<UIObject*> AllObjects() const {
    std::vector<UIObject*> objects;
    for (UIObject* object = root_; object; object = object->GetNextObject()) objects.push_back(object);
    return objects;
  }

  // The limit must not be zero, as it is the divisor.
  int32_t Below(size_t limit) { return static_cast<int32_t>(random_() % limit); }

  // Presses and releases are separate choices, so buttons may stay down over several steps and
  // moves become drags. The wheel turns by -1, 0 or 1.
  void SendAnyInput() {
    const KivPoint point{Below(320), Below(200)};
    // Most of the picture is background, so half of the input is aimed at an object.
    const std::vector<UIObject*> objects = AllObjects();
    const KivPoint aimed = objects[Below(objects.size())]->GetRootRect().Origin() + KivPoint{3, 3};
    const std::function<void()> inputs[] = {
        [&] { surface_->Click(point); },   [&] { surface_->Click(aimed); },
        [&] { surface_->Press(aimed); },   [&] { surface_->Move(point); },
        [&] { surface_->Release(point); }, [&] { surface_->Wheel(aimed, Below(3) - 1); },
    };
    inputs[Below(std::size(inputs))]();
  }

  // Left at its default seed, and created anew with the fixture, so each test gets the same
  // sequence on every run.
  std::mt19937 random_;
};

TEST_F(GalleryTest, RepaintingWhatWasInvalidatedIsEnough) {
  ShowGallery();
  // In turn: the check box, the second radio button, the combo box, an item in its open drop-down,
  // the combo box again, and the lower ends of the list's and the scroll view's vertical bars.
  for (const KivPoint point : {KivPoint{40, 35}, {40, 85}, {40, 110}, {40, 140}, {40, 110}, {170, 195}, {315, 195}}) {
    surface_->Click(point);
  }
  SavePicture(surface_->Paint(), "gallery");

  for (int step = 0; step < 150; ++step) {
    SendAnyInput();
    // The reference keeps this bitmap for the comparison while PaintAll makes the full picture.
    const RefPtr<const Graphic::Bitmap> repainted = &surface_->Paint();
    ASSERT_TRUE(SamePixels(*repainted, surface_->PaintAll(), 1)) << "at step " << step;
  }
}

// This relies on the sanitizers to see a use of what was freed, and a leak.
TEST_F(GalleryTest, ListenersMayDoAnythingInTheMiddleOfAControlsWork) {
  for (int round = 0; round < 60; ++round) {
    ShowGallery();
    // Local to the round, so these listeners are gone before the next gallery is built.
    Listeners listeners;
    int changes_left = 0;

    const auto change = [&](UIObject* object) {
      View* const view = object->AsView() ? object->AsView() : object->GetParent();
      if (!view) return;
      // Climbs to the nearest view with a controller, or to the topmost view if there is none, so
      // that a change to a label or a thumb can hit the whole control.
      View* owner = view;
      while (owner->GetParent() && !owner->GetController()) owner = owner->GetParent();
      ListView* const list = ObjectCast<ListView>(owner->GetController());
      // One of these twelve runs per call. Destroying the root would end the round's work early,
      // so it happens only once in eight times that it is chosen, or once in 96 changes. The
      // inserted index may lie beyond the 20 items, and the list changes do nothing when the owner
      // is not a list.
      const std::function<void()> changes[] = {
          [&] { view->ClearChildren(); },
          [&] { owner->ClearChildren(); },
          [&] { owner->GetParent() && owner->GetParent()->DeleteChild(owner); },
          [&] { owner->SetController(&*app_, MakeRef<Button>().get()); },
          [&] { owner->SetEnable(!owner->GetEnable()); },
          [&] {
            owner->SetSize({Below(200), Below(200)});
          },
          [&] { object->SetSelected(!object->GetSelected()); },
          [&] { object->SetValue("picture.png"); },
          [&] { list ? list->DeleteItem(Below(5)) : void(); },
          [&] { list ? list->ClearItems() : void(); },
          [&] { list && list->InsertItem(Below(30), {}); },
          [&] { Below(8) == 0 && app_->DestroyRootView(root_); },
      };
      changes[Below(std::size(changes))]();
    };
    for (UIObject* const object : AllObjects()) {
      // The object is captured by value because the loop variable ends with each pass. A change
      // raises events that come back here, so the shared budget in changes_left is what stops the
      // nesting. It is 0 while the listeners are being attached.
      const auto meddle = [&, object] {
        if (Below(4) == 0 && changes_left-- > 0) change(object);
      };
      const auto on = [&](auto&... events) { (listeners.On(events, meddle), ...); };
      on(object->custom_event, object->selected_changed_event, object->visible_changed_event,
         object->enabled_changed_event, object->move_event, object->resize_event, object->children_changed_event,
         object->get_value_event, object->set_value_event, object->invalidated_event);
    }

    for (int step = 0; step < 40; ++step) {
      // Each step lets listeners make at most two changes, and the objects are listed afresh
      // because the step before may have deleted some.
      changes_left = 2;
      const std::vector<UIObject*> objects = AllObjects();
      Below(5) == 0 ? change(objects[Below(objects.size())]) : SendAnyInput();
    }
    surface_->Paint();
  }
}

}  // namespace
}  // namespace Kiv::Testing
