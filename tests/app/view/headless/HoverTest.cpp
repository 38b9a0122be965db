/*
 * Checks when a hover comes and how a tool tip answers it. The tests move the mouse on `surface_`,
 * advance the clock by hand and then read the events or the tip's place and alpha.
 */
#include "app/view/Scene.h"
#include "platform/headless/Driver.h"

namespace Kiv::Testing {
namespace {

using Platform::Headless::AdvanceTime;

class PlainController final : public Controller {
 public:
  PlainController() : Controller("Plain") {}
};

class HoverTest : public SceneTest {
 protected:
  View& AddToolTip() {
    View& tip = AddView(view_, {0, 0, 30, 20}, "ToolTips");
    view_.SetController(app_.get(), MakeRef<PlainController>().get());
    return tip;
  }

  void HoverAt(KivPoint point) {
    // Leaving first makes even the same point a new arrival, which starts the wait again.
    surface_.Leave();
    surface_.Move(point);
    AdvanceTime(210);
  }

  View& view_ = AddView(*root_, {10, 10, 100, 100}, "view");
};

TEST_F(HoverTest, ComesOnceAfterTheMouseHasStayed) {
  Log(view_.mouse_hover_event, "hover");
  surface_.Move({20, 20});
  AdvanceTime(190);
  // Outside `view_`, which starts at 10, 10. Two stays of 190 must not add up to one hover.
  surface_.Move({0, 0});
  AdvanceTime(1000);
  surface_.Move({20, 20});
  AdvanceTime(190);
  EXPECT_THAT(Take(), IsEmpty());

  AdvanceTime(1000);
  EXPECT_THAT(Take(), ElementsAre("view hover"));
  EXPECT_FALSE(Platform::Headless::IsTicking());
}

// A view that leaves the tree has left the mouse too, even while something keeps it.
TEST_F(HoverTest, DoesNotComeToAViewThatHasLeftTheTree) {
  const RefPtr removed = &AddView(AddView(view_, {0, 0, 50, 50}), {0, 0, 5, 5}, "removed");
  Log(removed->mouse_hover_event, "hover");
  Log(removed->mouse_leave_event, "leave");
  surface_.Move({11, 11});
  view_.ClearChildren();
  AdvanceTime(1000);
  EXPECT_THAT(Take(), ElementsAre("removed leave"));
}

TEST_F(HoverTest, NeitherKeepsAViewAliveNorOutlastsItsApplication) {
  const WeakPtr<View> removed = &AddView(view_, {0, 0, 5, 5});
  surface_.Move({11, 11});
  view_.ClearChildren();
  EXPECT_FALSE(removed);
  AdvanceTime(1000);

  Log(view_.mouse_hover_event, "hover");
  surface_.Leave();
  surface_.Move({20, 20});
  app_ = nullptr;
  AdvanceTime(1000);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(HoverTest, AToolTipStaysInsideTheRoot) {
  View& tip = AddToolTip();
  EXPECT_TRUE(tip.IsFloating());
  EXPECT_FALSE(tip.GetVisible());

  // The tip opens 16 below the cursor: 30 gives 46. At x 90 its width of 30 moves it back to 70.
  // At y 90 it does not fit below, so it goes above, from 68 to 88.
  for (const auto& [cursor, place] :
       {std::pair<KivPoint, KivPoint>{{20, 30}, {20, 46}}, {{90, 30}, {70, 46}}, {{20, 90}, {20, 68}}}) {
    HoverAt(cursor);
    EXPECT_TRUE(tip.GetVisible());
    EXPECT_EQ(tip.GetRootRect().Origin(), place);
  }
}

TEST_F(HoverTest, AToolTipFadesInUntilAPressHidesIt) {
  View& tip = AddToolTip();
  HoverAt({20, 20});
  AdvanceTime(30);
  surface_.Press({20, 20});
  const uint8_t reached = tip.GetAlpha();
  AdvanceTime(1000);
  EXPECT_FALSE(tip.GetVisible());
  EXPECT_EQ(tip.GetAlpha(), reached);
  EXPECT_LT(reached, 128);

  HoverAt({20, 20});
  // The second fade starts over instead of going on from the alpha that the press froze.
  EXPECT_LT(tip.GetAlpha(), reached);
  AdvanceTime(120);
  EXPECT_EQ(tip.GetAlpha(), 255);
}

}  // namespace
}  // namespace Kiv::Testing
