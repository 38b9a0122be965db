/*
 * Scrolls a content of 300 by 800 in a space of 200 by 400, by calls, by the wheel and by the two
 * bars. The offset is read from the content's relative position, and the bars must agree with it.
 * Further tests change the children or the size afterwards, and expect the extent, the bars and
 * the offset to follow.
 */
#include "controls/ScrollView.h"

#include <climits>

#include "controls/ControlTest.h"
#include "controls/ScrollBar.h"

namespace Kiv::Testing {
namespace {

class ScrollViewTest : public ControlTest {
 protected:
  ScrollViewTest() {
    // The margins of 10 keep the bars' strips free of content and of each other. The value "yes"
    // does not turn hiding on, so the horizontal bar stays visible until a test calls
    // SetAutoHideHorz().
    Show(R"(<View id="scroller" size="210,410">
              <View id="ScrollContent" anchors="15" margin="0,0,10,10">
                <View id="top" size="300,400"><Texture color="FFFF0000"/></View>
                <View id="bottom" size="100,400" margin="0,400,0,0"><Texture color="FF00FF00"/></View>
              </View>
              <View template="HBar" margin="0,0,10,0"/>
              <View template="VBar" margin="0,0,0,10"/>
              <Controller type="ScrollView" autoHideVert="true" autoHideHorz="yes"/>
            </View>)");
  }

  ScrollView& Scroller() const { return ControllerOf<ScrollView>("scroller"); }
  ScrollBar& VerticalBar() const { return ControllerOf<VScrollBar>("VScrollBar"); }
  KivPoint Offset() const { return Find("ScrollContent").GetRelativePos(); }
};

TEST_F(ScrollViewTest, ScrollsWithinTheExtentAndKeepsItsBarsInStep) {
  EXPECT_EQ(VerticalBar().GetRange(), std::tuple(0, 800));
  EXPECT_EQ(VerticalBar().GetPageSize(), 400);

  // Only the sign of the delta counts, at 10 a turn: three down and one up make 20.
  for (const int32_t delta : {-1, -5, -1, 3, 0}) surface_->Wheel({50, 50}, delta);
  EXPECT_EQ(Offset(), (KivPoint{0, 20}));
  // Scroll() adds to the offset, which is 20 by now, so the sum must not overflow before it is
  // limited to 300 - 200 and 800 - 400.
  Scroller().Scroll({INT_MAX, INT_MAX});
  EXPECT_EQ(Offset(), (KivPoint{100, 400}));
  EXPECT_EQ(VerticalBar().GetPosition(), 400);
  EXPECT_EQ(ControllerOf<HScrollBar>("HScrollBar").GetPosition(), 100);
  Scroller().Scroll({INT_MIN, -1});
  EXPECT_EQ(Offset(), (KivPoint{0, 399}));
}

TEST_F(ScrollViewTest, ItsBarsScrollTheContent) {
  Scroller().SetScrollStep({7, 30});
  // The end button of the horizontal bar, then that of the vertical one, each with its own step.
  surface_->Click({195, 405});
  surface_->Click({205, 395});
  EXPECT_EQ(Offset(), (KivPoint{7, 30}));

  EXPECT_EQ(PixelAt({50, 50}), kRed);
  surface_->Press({205, 100});
  surface_->Move({205, 400});
  // The drag ends at offset 400, where the second child has replaced the first at this point.
  EXPECT_EQ(PixelAt({50, 50}), kGreen);
}

TEST_F(ScrollViewTest, FollowsItsChildrenAndItsSize) {
  Scroller().Scroll({1000, 1000});
  root_->SetSize({410, 510});
  // The space is now 400 by 500, so the width fits and the height leaves 800 - 500 = 300 to
  // scroll.
  EXPECT_EQ(Offset(), (KivPoint{0, 300}));
  EXPECT_TRUE(Find("VScrollBar").GetVisible());

  Find("ScrollContent").DeleteChild(&Find("bottom"));
  EXPECT_EQ(Offset(), (KivPoint{0, 0}));
  EXPECT_FALSE(Find("VScrollBar").GetVisible());
  EXPECT_TRUE(Find("HScrollBar").GetVisible());
  Scroller().SetAutoHideHorz(true);
  EXPECT_FALSE(Find("HScrollBar").GetVisible());
}

// As an image does when it takes the size of a picture that has been downloaded.
TEST_F(ScrollViewTest, FollowsChildrenThatMoveOrGrowOnTheirOwn) {
  Find("bottom").SetPos({0, 900});
  EXPECT_EQ(VerticalBar().GetMax(), 1300);
  const RefPtr added = MakeView({0, 0, 10, 10});
  Find("ScrollContent").AddChild(added.get());
  added->SetSize({10, 2000});
  EXPECT_EQ(VerticalBar().GetMax(), 2000);
  Scroller().Scroll({0, INT_MAX});
  EXPECT_EQ(Offset().y, 1600);
  // The extent falls back to 900 + 400 = 1300, and the offset of 1600 is pulled back to 1300 -
  // 400.
  added->SetSize({10, 10});
  EXPECT_EQ(VerticalBar().GetMax(), 1300);
  EXPECT_EQ(Offset().y, 900);

  const RefPtr inside = MakeView({50, 50, 60, 60});
  Find("ScrollContent").AddChild(inside.get());
  inside->SetSize({10, 5000});
  // The child's own top counts too: 50 + 5000.
  EXPECT_EQ(VerticalBar().GetMax(), 5050);
  inside->SetPos({50, 100});
  EXPECT_EQ(VerticalBar().GetMax(), 5100);

  Find("ScrollContent").DeleteChild(inside.get());
  inside->SetSize({10, 9000});
  EXPECT_EQ(VerticalBar().GetMax(), 1300);
}

TEST_F(ScrollViewTest, LetsGoOfItsPartsWhenItIsReplaced) {
  // Keeps the old controller alive, so the test shows that it has let go of its parts and not
  // merely that it is gone.
  const RefPtr scroller = &Scroller();
  Find("scroller").SetController(&*app_, nullptr);
  surface_->Wheel({50, 50}, -1);
  surface_->Click({205, 395});
  Find("bottom").SetPos({0, 900});
  EXPECT_EQ(Offset(), (KivPoint{0, 0}));
  // The bar's button still moves the bar itself, but no longer the content.
  EXPECT_EQ(VerticalBar().GetPosition(), 10);
  EXPECT_EQ(VerticalBar().GetMax(), 800);
}

TEST_F(ScrollViewTest, IgnoresMissingAndMistypedParts) {
  Show(R"(<View id="scroller" size="50,50">
            <View id="ScrollContent" size="50,50"><View size="500,500"/></View>
            <View template="HBar" id="VScrollBar"/><Text id="HScrollBar"/>
            <Controller type="ScrollView"/>
          </View>)");
  Scroller().Scroll({5, 5});
  EXPECT_EQ(Offset(), (KivPoint{5, 5}));
  EXPECT_EQ(ControllerOf<HScrollBar>("VScrollBar").GetMax(), 100);
  root_->ClearChildren();
  // The content is gone by now, and the wheel must cope with that.
  surface_->Wheel({5, 5}, -1);
}

}  // namespace
}  // namespace Kiv::Testing
