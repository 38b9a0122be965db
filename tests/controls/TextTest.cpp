/*
 * Draws text elements and judges them by the bounds of their ink and by single pixels, so that no
 * exact glyph shapes are needed. The other tests read the size that autosize gives and the value
 * that is stored.
 */
#include "controls/Text.h"

#include "controls/ControlTest.h"

namespace Kiv::Testing {
namespace {

class TextTest : public ControlTest {
 protected:
  TextTest() : ControlTest({{"label.xml", "<View><Text id='t' value='W' font='large' autosize='true'/></View>"}}) {}

  Text& ShowText(const std::string& attributes) {
    Show("<View size='200,100'><Text id='t' " + attributes + "/></View>");
    return Find<Text>("t");
  }
  KivRect Ink() { return InkBounds(surface_->Paint()); }
};

TEST_F(TextTest, DrawsAsItIsDescribedAndRepaintsAfterEachChange) {
  // The block character fills its cell, so the centre of the ink has the plain text colour.
  Text& text = ShowText("size='200,100' value='█' font='large' textcolor='FFFF0000' align='10'");
  const KivRect ink = Ink();
  const KivPoint centre{(ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2};
  EXPECT_GT(ink.left, 150);
  EXPECT_GT(ink.top, 50);
  EXPECT_EQ(PixelAt(centre), kRed);

  text.SetTextColor(kBlue);
  EXPECT_EQ(PixelAt(centre), kBlue);
  text.SetAlpha(127);
  EXPECT_TRUE(SamePixel(PixelAt(centre), 0x7F00003F, 2));
  text.SetAlign(0);
  EXPECT_LT(Ink().right, 50);
  // A font name that is not known still draws, in a smaller size than the large font.
  text.SetFont("unknown");
  EXPECT_LT(Ink().Height(), ink.Height());
}

TEST_F(TextTest, StaysInsideItsBoxOnOneLineOrSeveral) {
  Text& text = ShowText("size='50,100' value='Many words that need more room than there is'");
  const KivRect one_line = Ink();
  EXPECT_LE(one_line.right, 50);
  text.SetMultiline(true);
  EXPECT_GT(Ink().Height(), 3 * one_line.Height());
  // With several lines the measured width is that of the box, into which the words are broken.
  EXPECT_EQ(text.MeasureTextSize().width, 50);
}

TEST_F(TextTest, AutosizeFollowsTheValueAndTheFontAndKeepsTheAnchors) {
  Text& text = ShowText("value='W' autosize='true' anchors='6'");
  const KivSize small = text.GetSize();
  EXPECT_GT(small.width, 0);
  text.SetValue("WWW");
  EXPECT_GT(text.GetSize().width, 2 * small.width);
  text.SetFont("large");
  EXPECT_GT(text.GetSize().height, 2 * small.height);
  // The right edge stays at the root's width of 200, so the text grows to the left.
  EXPECT_EQ(text.GetRect().right, 200);
}

TEST_F(TextTest, AnElementThatChangesATemplatesTextKeepsTheRestAndMeasuresAgain) {
  // The inner element has the id of the template's text and changes only its value. The font and
  // autosize remain, so the size must fit the longer value.
  Show("<View template='label.xml'><Text id='t' value='WWWW'/></View>");
  EXPECT_EQ(Find<Text>("t").GetFont(), "large");
  EXPECT_EQ(Find<Text>("t").GetSize(), Find<Text>("t").MeasureTextSize());
}

TEST_F(TextTest, TakesOnlyStringsAndNumbersAsItsListenersLeaveThem) {
  Text& text = ShowText("");
  // Only the number is taken, and it is kept as a string. The three values after it are ignored.
  for (const KivData& value : {KivData(12.5), KivData(true), KivData(), Json("[1]")}) text.SetValue(value);
  EXPECT_EQ(text.GetValue(), KivData("12.5"));

  On(text.set_value_event, [](UIObject*, KivData& value, const KivData& given) { value = given.GetString() + "!"; });
  On(text.get_value_event, [](UIObject*, KivData& value, const KivData& given) { value = given.GetString() + "?"; });
  // The first listener stores "a!", and the second adds its mark when the value is read.
  text.SetValue("a");
  EXPECT_EQ(text.GetValue(), KivData("a!?"));
}

}  // namespace
}  // namespace Kiv::Testing
