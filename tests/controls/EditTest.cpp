/*
 * Tests the Edit controller and the TextBox that it drives, and the search for the resize zone
 * under a point. The controller finds its text box by the ID "Edit" among the view's children and
 * forwards to it. Several tests take away what it depends on, such as the right type of child or
 * an application, and expect empty answers instead of failures.
 */
#include "controls/Edit.h"

#include "controls/ControlTest.h"
#include "controls/ResizeBorder.h"
#include "controls/ScrollBar.h"
#include "controls/Text.h"
#include "controls/TextBox.h"
#include "controls/Window.h"

namespace Kiv::Testing {
namespace {

class EditTest : public ControlTest {};

TEST_F(EditTest, AMistypedTextBoxAnswersNothingAndTakesNothing) {
  // The child called "Edit" is a Text, not a TextBox, so the controller has nothing to forward to:
  // setters are dropped and getters return zero or empty values, while the Text keeps "keep".
  Show(R"(<View id="field" size="100,40"><Text id="Edit" value="keep"/>
            <View template="VBar" id="VertScrollBar"/><Controller type="Edit"/></View>)");
  Edit& edit = ControllerOf<Edit>("field");
  edit.SetText("changed");
  edit.SetMaxLength(2);
  edit.SetTextColor(0xFFFF0000);
  EXPECT_EQ(edit.GetText(), "");
  EXPECT_EQ(edit.GetTextColor(), 0u);
  EXPECT_EQ(edit.GetMaxLength(), 0u);
  EXPECT_FALSE(edit.GetMultiline());
  EXPECT_EQ(edit.GetLineCount(), 0);
  EXPECT_EQ(edit.GetSel(), std::tuple(0, 0));
  EXPECT_EQ(Find<Text>("Edit").GetValue().GetString(), "keep");
  // The bar is hidden all the same, and a detached controller hears nothing of it.
  EXPECT_FALSE(Find("VertScrollBar").GetVisible());
  root_->SetController(&*app_, nullptr);
  Find("VertScrollBar").FireCustomEvent(ScrollEvent::kInc);
}

TEST_F(EditTest, ReadsTheTextBoxFromItsDescriptionAndForwardsToIt) {
  Show(R"(<View id="field" size="100,40">
            <TextBox id="Edit" size="100,40" textcolor="80336699" multiline="false" readonly="true"/>
            <Controller type="Edit"/></View>)");
  Edit& edit = ControllerOf<Edit>("field");
  // The text is opaque, whatever alpha it was given.
  EXPECT_EQ(edit.GetTextColor(), 0xFF336699u);
  EXPECT_FALSE(edit.GetMultiline());
  EXPECT_TRUE(edit.GetReadOnly());
  // Each setter is checked on a different side, one through the controller and one on the text box
  // itself, which shows that both see the same state.
  edit.SetMultiline(true);
  edit.SetReadOnly(false);
  EXPECT_TRUE(edit.GetMultiline());
  EXPECT_FALSE(Find<TextBox>("Edit").GetReadOnly());
}

TEST_F(EditTest, ATextBoxOutsideAnApplicationDoesNothing) {
  const RefPtr text_box = MakeRef<TextBox>();
  // The value is not kept for later: GetValue gives null, not "text".
  text_box->SetValue("text");
  text_box->SetMaxLength(3);
  EXPECT_TRUE(text_box->GetValue().IsNull());
  EXPECT_EQ(text_box->GetTextColor(), 0u);
  EXPECT_EQ(text_box->GetLineCount(), 0);
  EXPECT_FALSE(text_box->ForwardMessage({0x102, 'a', 0}));
}

class TextBoxReadingTest : public ControlTest {
 protected:
  TextBoxReadingTest() : ControlTest({{"field.xml", R"(<View><TextBox id="t" font="f" value="made"/></View>)"}}) {}
};

TEST_F(TextBoxReadingTest, AnElementGivesItsFontAndValueAlsoWhenItNamesNone) {
  // The form's own element has the ID of the template's text box but names neither font nor value.
  // Both must come out empty, not as the template's "f" and "made".
  Show(R"(<View id="form" size="100,40" template="field.xml"><TextBox id="t" size="100,40"/></View>)");
  TextBox& text_box = Find<TextBox>("t");
  EXPECT_EQ(text_box.GetFont(), "");
  // Without an editor, as on linux, there is no value at all.
  EXPECT_EQ(text_box.GetValue().GetString(), "");
}

TEST(ResizeBorderTest, FindsTheEdgeOrCornerUnderAPoint) {
  const KivSize size{100, 50};
  // These are the thicknesses of the left, top, right and bottom edges, not a rectangle's corners.
  // In a size of 100 by 50 the left edge covers x 0 to 4 and the right one x 97 to 99, so x 5 and
  // x 96 are in no zone. The bottom edge starts at y 48, and points outside the size never match.
  const KivRect border{5, 4, 3, 2};
  const struct {
    KivPoint point;
    ResizeZone zone;
  } cases[] = {
      {{2, 2}, ResizeZone::kTopLeft},       {{50, 3}, ResizeZone::kTop},        {{97, 0}, ResizeZone::kTopRight},
      {{4, 20}, ResizeZone::kLeft},         {{5, 20}, ResizeZone::kNone},       {{97, 20}, ResizeZone::kRight},
      {{96, 20}, ResizeZone::kNone},        {{0, 48}, ResizeZone::kBottomLeft}, {{50, 49}, ResizeZone::kBottom},
      {{99, 49}, ResizeZone::kBottomRight}, {{50, 47}, ResizeZone::kNone},      {{100, 20}, ResizeZone::kNone},
      {{-1, 2}, ResizeZone::kNone},         {{50, 50}, ResizeZone::kNone},
  };
  for (const auto& [point, zone] : cases) {
    EXPECT_EQ(FindResizeZone(point, size, border), zone) << point.x << ',' << point.y;
  }
  EXPECT_EQ(FindResizeZone({2, 2}, size, {}), ResizeZone::kNone);
}

}  // namespace
}  // namespace Kiv::Testing
