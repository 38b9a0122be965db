/*
 * Sends mouse and key input to small trees through a fake surface and compares what the views
 * report with the expected lines, in order. Listeners and controllers write to the fixture's log,
 * while the panel tests collect notes from a script. Reading the log also empties it, so an
 * expectation covers only what came since the last one, and some reads just discard the setup.
 * Together the tests fix which view hears an event, in whose coordinates, and when hover, press
 * and focus end.
 */
#include "app/view/Scene.h"
#include "foundation/Strings.h"
#include "support/Package.h"

namespace Kiv::Testing {
namespace {

// Two children side by side in the upper half of the root.
class InputTest : public SceneTest {
 protected:
  void LogMouse(UIObject& object) {
    const auto log_at = [this](const char* what) {
      // The trailing pack swallows whatever an event carries after its point, so one lambda fits
      // them all. It keeps only the pointer to the text, which has to be a literal or live as
      // long.
      return [=, this](UIObject* sender, KivPoint point, auto...) {
        Note(Format("%s %s %d,%d", sender->GetName().c_str(), what, point.x, point.y));
      };
    };
    On(object.click_event, log_at("click"));
    On(object.dbl_click_event, log_at("double"));
    On(object.mouse_down_event, log_at("down"));
    On(object.mouse_up_event, log_at("up"));
    On(object.mouse_move_event, log_at("move"));
    On(object.mouse_wheel_event, log_at("wheel"));
    Log(object.mouse_enter_event, "enter");
    Log(object.mouse_leave_event, "leave");
  }

  void LogFocus(UIObject& object) {
    On(object.focus_changed_event,
       [this](UIObject* sender, bool gained) { Note(sender->GetName() + (gained ? " gains" : " loses")); });
  }

  View& left_ = AddView(*root_, {0, 0, 50, 50}, "left");
  View& right_ = AddView(*root_, {50, 0, 100, 50}, "right");
};

TEST_F(InputTest, TheDeepestListenerHearsItInItsOwnCoordinates) {
  // The relative position is added to a point on its way down: 53,4 is 3,4 in right_, then 13,24
  // with the shift, and 3,4 in inner, which starts at 10,20.
  right_.SetRelativePos({10, 20});
  View& inner = AddView(right_, {10, 20, 30, 40}, "inner");
  // Covers inner at the point clicked but has no listeners, so the events go to inner.
  AddView(inner, {0, 0, 20, 20}, "deaf");
  LogMouse(inner);
  LogMouse(*root_);

  surface_.Click({53, 4});
  EXPECT_THAT(Take(),
              ElementsAre("inner enter", "inner move 3,4", "inner down 3,4", "inner up 3,4", "inner click 3,4"));
  surface_.Press({53, 4});
  surface_.Release({53, 4});
  surface_.Entries().doubleClick(surface_.Handle(), 53, 4, KIV_MOUSE_LEFT, 0);
  // This is 30,24 among right_'s children, just past inner's right edge. The views there have no
  // listeners, so the root hears the move.
  surface_.Move({70, 4});
  EXPECT_THAT(Take(),
              ElementsAre("inner down 3,4", "inner up 3,4", "inner double 3,4", "inner leave", "root move 70,4"));
}

TEST_F(InputTest, APressKeepsTheMouseAndAReleaseElsewhereIsNoClick) {
  LogMouse(left_);
  LogMouse(right_);
  surface_.Move({5, 5});
  surface_.Press({5, 5});
  Take();

  // The press on left_ holds the mouse, so right_ hears nothing although the pointer is over it.
  // It is entered only by the first move after the release.
  surface_.Move({60, 5});
  surface_.Release({60, 5});
  surface_.Entries().click(surface_.Handle(), 60, 5, KIV_MOUSE_LEFT, 0);
  EXPECT_THAT(Take(), ElementsAre("left move 60,5", "left leave", "left up 60,5"));
  surface_.Move({60, 5});
  EXPECT_THAT(Take(), ElementsAre("right enter", "right move 10,5"));
}

TEST_F(InputTest, APressLastsUntilTheLastButtonIsUpOrTheMouseLeaves) {
  LogMouse(left_);
  surface_.Press({5, 5}, KIV_MOUSE_RIGHT);
  surface_.Press({5, 5});
  // The right button is still down, so left_ keeps the press and hears the next release too. The
  // third release finds no press and goes unheard.
  surface_.Release({70, 70});
  surface_.Release({71, 71}, KIV_MOUSE_RIGHT);
  surface_.Release({72, 72});
  EXPECT_THAT(Take(), ElementsAre("left down 5,5", "left down 5,5", "left up 70,70", "left up 71,71"));

  surface_.Press({5, 5});
  // A press alone does not enter a view. This move does, so that there is a hover for Leave() to
  // end after the press.
  surface_.Move({6, 6});
  Take();
  surface_.Leave();
  EXPECT_THAT(Take(), ElementsAre("left up 0,0", "left leave"));
}

TEST_F(InputTest, HiddenTransparentAndDisabledViewsHearNothing) {
  View& inner = AddView(left_, {0, 0, 50, 50}, "inner");
  Log(inner.click_event, "click");
  Log(root_->click_event, "click");
  const auto click = [&] {
    surface_.Click({5, 5});
    return Take();
  };

  left_.SetEnable(false);
  EXPECT_THAT(click(), ElementsAre("root click"));
  left_.SetEnable(true);
  left_.SetAlpha(0);
  EXPECT_THAT(click(), ElementsAre("root click"));
  // The lowest alpha above zero is enough for a view to be hit again, however faint it is.
  left_.SetAlpha(1);
  EXPECT_THAT(click(), ElementsAre("inner click"));
  root_->SetVisible(false);
  EXPECT_THAT(click(), IsEmpty());
}

TEST_F(InputTest, DisablingEndsThePressOnceAlsoWhenItsListenersDisable) {
  LogMouse(left_);
  Log(left_.enabled_changed_event, "enabled");
  // These calls come while the outer SetEnable(false) is still running. Each event must
  // nevertheless be heard once.
  On(left_.mouse_up_event, [&] { left_.SetEnable(false); });
  On(left_.mouse_leave_event, [&] { left_.SetEnable(false); });
  // No input came before this, so the up and the leave are sent on disabling even without a press
  // or a hover.
  left_.SetEnable(false);
  EXPECT_THAT(Take(), ElementsAre("left up 0,0", "left leave", "left enabled"));
  EXPECT_FALSE(left_.GetEnable());
}

TEST_F(InputTest, FloatingViewsAreHitFirstWhereTheyAreDrawn) {
  // Moves what is in the root down by 10, so a point at y 12 is at y 2 for the views inside.
  root_->SetRelativePos({0, -10});
  // Both floating views lie outside left_ and over right_. They overlap from x 80 to 90, where the
  // later one is hit.
  View& first = AddView(left_, {60, 0, 90, 30}, "first");
  View& second = AddView(left_, {80, 0, 90, 30}, "second");
  first.SetFloating(true);
  second.SetFloating(true);
  for (View* view : {&first, &second, &right_}) LogMouse(*view);
  const auto wheel = [&](KivPoint point) {
    surface_.Wheel(point, 1);
    return Take();
  };

  EXPECT_THAT(wheel({61, 12}), ElementsAre("first wheel 1,2"));
  EXPECT_THAT(wheel({81, 12}), ElementsAre("second wheel 1,2"));
  // Hiding the parent takes its floating children out of the hit test too, which leaves right_: 81
  // - 50 is 31.
  left_.SetVisible(false);
  EXPECT_THAT(wheel({81, 12}), ElementsAre("right wheel 31,2"));
  // Only a view inside a tree floats above it.
  root_->SetFloating(true);
  EXPECT_THAT(wheel({81, 12}), ElementsAre("right wheel 31,2"));
}

// A button in a panel keeps its hover look through a click, wherever the panel is drawn.
TEST(PanelInputTest, AClickLeavesThePointerInTheViewsUnderIt) {
  for (const char* floating : {"false", "true"}) {
    SCOPED_TRACE(floating);
    TestApp app({{"main.lua", R"(function entered(sender) note(sender:GetID(), 'enter') end
                                 function left(sender) note(sender:GetID(), 'leave') end)"}});
    const std::string events = R"(<Event><OnMouseEnter value="entered"/><OnMouseLeave value="left"/></Event>)";
    View& root = app.Describe(Format(R"(<View size="100,100"><View size="80,80" margin="20,20,0,0">
                                          <View id="panel" size="40,40" margin="30,30,0,0" floating="%s">%s
                                            <View id="button" size="20,20" margin="10,10,0,0">%s</View>
                                          </View>
                                        </View></View>)",
                                     floating, events.c_str(), events.c_str()));
    FakeSurface surface(root);
    // The margins add up to 60 on each axis, so the button covers 60 to 80 whether or not the
    // panel floats. No leave may follow the release.
    surface.Click({65, 65});
    surface.Move({66, 66});
    EXPECT_THAT(TakeNotes(), ElementsAre("panel enter", "button enter"));
    surface.Move({5, 5});
    EXPECT_THAT(TakeNotes(), ElementsAre("button leave", "panel leave"));
  }
}

// The root hovers a floating view at any depth, and once it stops floating it is under the pointer where it is drawn.
TEST(PanelInputTest, AViewThatStopsFloatingStaysUnderThePointer) {
  TestApp app({{"main.lua", "function left(sender) note(sender:GetID(), 'leave') end"}});
  View& root = app.Describe(R"(<View size="100,100"><View size="80,80" margin="20,20,0,0">
                                 <View id="panel" size="40,40" margin="30,30,0,0" floating="true">
                                   <Event><OnMouseLeave value="left"/></Event></View>
                               </View></View>)");
  FakeSurface surface(root);
  surface.Move({85, 85});
  root.GetUIObject("panel")->AsView()->SetFloating(false);
  surface.Press({86, 86});
  surface.Release({86, 86});
  EXPECT_THAT(TakeNotes(), IsEmpty());
  // The leave proves that the panel was still hovered, and that the empty notes above were not due
  // to a script that never ran.
  surface.Move({5, 5});
  EXPECT_THAT(TakeNotes(), ElementsAre("panel leave"));
}

// It hears that its press has ended, as a disabled view does, and then nothing more of the mouse.
TEST_F(InputTest, ARemovedViewHearsNoMoreOfItsPress) {
  for (const bool floating : {false, true}) {
    // This reference keeps the view alive after its removal, so that its listeners could still
    // report an event sent to it by mistake.
    const RefPtr view = &AddView(left_, {0, 0, 10, 10}, "gone");
    view->SetFloating(floating);
    surface_.Press({5, 5});
    LogMouse(*view);
    left_.DeleteChild(view.get());
    EXPECT_THAT(Take(), ElementsAre("gone up 0,0"));
    surface_.Move({6, 6});
    surface_.Release({6, 6});
    EXPECT_THAT(Take(), IsEmpty());
  }
}

TEST_F(InputTest, TheFocusFollowsThePressAndGetsKeysAndStrayWheelTurns) {
  View& inner = AddView(right_, {10, 10, 20, 20}, "inner");
  for (View* view : {root_.get(), &right_, &inner}) LogFocus(*view);
  surface_.Click({65, 15});
  // The focus goes down one view at a time, so right_ has it briefly before inner.
  EXPECT_THAT(Take(), ElementsAre("right gains", "right loses", "inner gains"));

  Log(inner.key_down_event, "key down");
  Log(inner.key_up_event, "key up");
  LogMouse(inner);
  surface_.Key('A');
  // No view under this point listens for the wheel, so the focused view gets it in its own
  // coordinates: 5 - 50 - 10 is -55 and 90 - 10 is 80.
  surface_.Wheel({5, 90}, -1);
  EXPECT_THAT(Take(), ElementsAre("inner key down", "inner key up", "inner wheel -55,80"));

  // Hiding an ancestor leaves the focus where it is but stops the keys, and left_ cannot take the
  // focus over in this way.
  right_.SetVisible(false);
  surface_.Key('A');
  EXPECT_FALSE(left_.SetFocus(false));
  EXPECT_TRUE(inner.IsFocused());
  // The removed view is not the focused one, yet the focus is cleared, and inner is not told.
  root_->DeleteChild(&left_);
  EXPECT_FALSE(inner.IsFocused());
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(InputTest, AViewThatLosesTheFocusMayPassItOn) {
  View& third = AddView(*root_, {}, "third");
  left_.SetFocus(true);
  for (View* view : {&left_, &right_, &third}) LogFocus(*view);
  // Runs before right_ has gained the focus. The newer request wins, so right_ hears neither a
  // gain nor a loss.
  On(left_.focus_changed_event, [&] { third.SetFocus(true); });
  right_.SetFocus(true);
  EXPECT_THAT(Take(), ElementsAre("left loses", "third gains"));
  EXPECT_TRUE(third.IsFocused());
}

class Recorder final : public Controller {
 public:
  explicit Recorder(Listeners& log) : Controller("Recorder"), log_(log) {}

 private:
  void OnAttach(Application* application) override {
    Controller::OnAttach(application);
    // Needs the view to have a child already when the controller is set.
    Listen<&Recorder::OnChildSelected>(GetView()->GetFirstChild()->selected_changed_event);
  }
  void OnDetach() override { log_.Note("detach " + GetView()->GetName()); }
  void OnClick(KivPoint, uint32_t, uint32_t) override { log_.Note("click"); }
  void OnMouseDown(KivPoint, uint32_t, uint32_t) override { log_.Note("down"); }
  void OnMouseUp(KivPoint, uint32_t, uint32_t) override { log_.Note("up"); }
  void OnMouseMove(KivPoint, uint32_t) override { log_.Note("mouse move"); }
  void OnMouseEnter() override { log_.Note("enter"); }
  void OnMouseLeave() override { log_.Note("leave"); }
  void OnMove(KivPoint, KivPoint) override { log_.Note("move"); }
  void OnResize(KivSize, KivSize) override { log_.Note("resize"); }
  void OnChildSelected() { log_.Note("child selected"); }

  Listeners& log_;
};

TEST_F(InputTest, AControllerHearsItsViewUntilItIsReplaced) {
  View& child = AddView(left_);
  // Listeners is a protected base, so the conversion has to be made here, where it is accessible,
  // and not inside MakeRef.
  const auto controller = MakeRef<Recorder>(static_cast<Listeners&>(*this));
  bool replace = false;
  On(left_.mouse_down_event, [&] {
    // The controller goes away in the middle of the event and must not hear the rest of it, so no
    // "down" follows.
    if (replace) left_.SetController(app_.get(), nullptr);
  });
  EXPECT_TRUE(left_.SetController(app_.get(), controller.get()));

  surface_.Click({5, 5});
  surface_.Leave();
  left_.SetRect({1, 1, 40, 40}, true);
  child.SetSelected(true);
  EXPECT_THAT(Take(),
              ElementsAre("enter", "mouse move", "down", "up", "click", "leave", "move", "resize", "child selected"));

  replace = true;
  surface_.Click({5, 5});
  // The controller is still alive here, so silence means that its connection to the child ended
  // with the detach.
  child.SetSelected(false);
  EXPECT_THAT(Take(), ElementsAre("enter", "mouse move", "detach left"));
}

TEST_F(InputTest, AControllerThatOutlivesItsViewHearsNothing) {
  const RefPtr child = &AddView(left_);
  const auto controller = MakeRef<Recorder>(static_cast<Listeners&>(*this));
  left_.SetController(app_.get(), controller.get());
  // Only the parent held left_, so the reference must not be used after this. The controller gets
  // no OnDetach() call either, or the log would have a line.
  root_->DeleteChild(&left_);

  child->SetSelected(true);
  EXPECT_EQ(controller->GetView(), nullptr);
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
}  // namespace Kiv::Testing
