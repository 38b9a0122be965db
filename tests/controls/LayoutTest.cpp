/*
 * Shows markup with a layout in it and compares the rectangles of the root's children with
 * expected ones. Two tests check fixed cases of the list and the dock by hand-computed numbers.
 * The random test needs no such numbers, since it takes a full DoLayout() as the measure for what
 * the step-by-step placing left behind.
 */
#include <random>

#include "controls/ControlTest.h"

namespace Kiv::Testing {
namespace {

class LayoutTest : public ControlTest {
 protected:
  // Hidden children are included, so an index here is the child's index in the root.
  std::vector<KivRect> Rects() const {
    std::vector<KivRect> rects;
    root_->ForEachChild([&](UIObject& child) { rects.push_back(child.GetRect()); });
    return rects;
  }
};

TEST_F(LayoutTest, AListStacksFromTheSideThatItIsTold) {
  const struct {
    const char* orientation;
    KivRect first, second;
  } cases[] = {
      {"Vertical", {1, 2, 31, 42}, {0, 46, 200, 106}},
      {"horizontal", {1, 2, 31, 42}, {0, 46, 200, 106}},
      {"Horizontal", {1, 2, 31, 42}, {34, 0, 84, 300}},
      {"ReverseVertical", {1, 256, 31, 296}, {0, 194, 200, 254}},
      {"ReverseHorizontal", {167, 2, 197, 42}, {116, 0, 166, 300}},
  };
  for (const auto& c : cases) {
    Show(Format(R"(<View size="200,300"><Layout type="ListLayout" orientation="%s"/>
                     <View size="30,40" margin="1,2,3,4"/>
                     <View size="9,9" visible="false"/>
                     <View size="50,60" anchors="15"/>
                   </View>)",
                c.orientation));
    // The hidden child keeps its own rectangle and takes no room between its neighbours.
    EXPECT_THAT(Rects(), ElementsAre(c.first, KivRect{0, 0, 9, 9}, c.second)) << c.orientation;
  }
}

TEST_F(LayoutTest, ADockGivesEachSideItsStripAndTheRestToOneChild) {
  Show(R"(<View size="400,300"><Layout type="DockLayout"/>
            <View id="left" size="100,0" anchors="11"/><View size="0,50" anchors="7"/>
            <View size="20,10" anchors="4"/><View size="0,30" anchors="13"/>
            <View anchors="15"/><View size="5,5" anchors="15"/>
          </View>)");
  // Strips are cut in child order, so the top one starts at 100, right of the first. The third
  // child is centred in what is left of the height, 50 to 300, hence 170 to 180. A second child
  // that wants the rest gets an empty rectangle.
  EXPECT_THAT(Rects(), ElementsAre(KivRect{0, 0, 100, 300}, KivRect{100, 0, 400, 50}, KivRect{380, 170, 400, 180},
                                   KivRect{100, 270, 380, 300}, KivRect{100, 50, 380, 270}, KivRect{}));
  Find("left").SetVisible(false);
  EXPECT_EQ(Rects()[4], (KivRect{0, 50, 380, 270}));
}

TEST_F(LayoutTest, PlacingFromTheChangedChildOnEqualsPlacingAll) {
  for (const char* type : {"ListLayout", "DockLayout"}) {
    View& root = Show(Format("<View size='900,900'><Layout type='%s'/></View>", type));
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(1);
    const auto below = [&](int32_t limit) { return static_cast<int32_t>(random() % limit); };
    const auto any_child = [&] { return root.GetChildAt(below(root.GetChildCount())); };
    const auto insert = [&](int32_t index) {
      const RefPtr child = MakeView({0, 0, below(20), below(20)});
      child->SetAnchors(1 << below(4));
      root.InsertChild(index, child.get());
    };
    const std::function<void()> changes[] = {
        [&] { insert(below(root.GetChildCount())); },
        [&] { root.DeleteChild(any_child()); },
        [&] {
          any_child()->SetPos({below(99), below(99)});
        },
        [&] {
          any_child()->SetSize({below(20), below(20)});
        },
        [&] {
          any_child()->SetMargin({below(5), below(5), below(5), below(5)}, true);
        },
        [&] { any_child()->SetAnchors(1 << below(4)); },
        [&] { any_child()->SetVisible(below(2)); },
        [&] {
          root.SetSize({900 + below(99), 900 + below(99)});
        },
    };

    for (int round = 0; round < 300; ++round) {
      if (round % 30 == 0) root.ClearChildren();
      // Gives any_child() and the insertion something to choose from, as below(0) would divide by
      // zero.
      insert(root.GetChildCount());
      changes[below(std::size(changes))]();
      // Appending after the change shows whether the next placing starts from up-to-date
      // positions.
      insert(root.GetChildCount());
      const std::vector<KivRect> placed = Rects();
      root.DoLayout();
      ASSERT_EQ(placed, Rects()) << type << " in round " << round;
    }
  }
}

TEST_F(LayoutTest, AListenerMayChangeTheChildrenInTheMiddleOfAPass) {
  View& root = Show(R"(<View size="50,100"><Layout type="ListLayout"/>
                         <View id="a" size="9,10"/><View id="b" size="9,10"/><View id="c" size="9,10"/>
                       </View>)");
  // The margin moves b from 10 to 15, and that move deletes a while c is still to be placed. The
  // pass must end with b at 0 and c at 10.
  On(Find("b").move_event, [&] { root.DeleteChild(root.GetChild("a")); });
  Find("a").SetMargin({0, 5, 0, 0}, true);
  EXPECT_THAT(Rects(), ElementsAre(KivRect{0, 0, 9, 10}, KivRect{0, 10, 9, 20}));
}

}  // namespace
}  // namespace Kiv::Testing
