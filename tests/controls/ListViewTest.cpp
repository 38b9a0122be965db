/*
 * Drives a list of 100 by 60 with items 20 high, so three items fit and a fourth needs the scroll
 * bar. Items are added through the controller, while clicks and the wheel go through the surface
 * as a user's would. Results are read from item positions, the bar's range and the logged custom
 * events. The last tests put the same list inside a combo box, which opens it and takes over the
 * chosen item's value.
 */
#include "controls/ListView.h"

#include "controls/ComboBox.h"

#include "controls/ControlTest.h"
#include "controls/ScrollBar.h"
#include "controls/Text.h"
#include "support/HostLog.h"

namespace Kiv::Testing {
namespace {

// The parts that a list finds among its view's children. It is passed as an argument to Format(),
// and the controller comes after the views that it uses.
constexpr const char* kListParts = R"(
  <Template id="ListItem" size="30,20" anchors="7"><Texture color="FFFFFFFF"/><Text id="label" anchors="15"/></Template>
  <View template="VBar"/>
  <Controller type="ListView"/>)";

KivData Labelled(const std::string& label) {
  KivData value;
  value.Member("label") = label;
  return value;
}

class ListViewTest : public ControlTest {
 protected:
  // The list described in endless.xml names that same file as its item template, which only the
  // test of endless nesting shows.
  ListViewTest()
      : ControlTest({{"endless.xml", R"(<View><Template id="ListItem" value="endless.xml"/>
                                          <Controller type="ListView"/></View>)"}}) {
    // A test that needs another tree calls Show() again, after which List() finds the new view of
    // that id.
    Show(Format("<View id='list' size='100,60'>%s</View>", kListParts));
  }

  // Looked up anew at each call, so it works only while the view has a ListView. Tests that
  // replace the controller take their references first.
  ListView& List() const { return ControllerOf<ListView>("list"); }
  ScrollBar& Bar() const { return ControllerOf<VScrollBar>("VScrollBar"); }

  void Add(std::string_view labels) {
    // The inner braces make a string of one character, as a char does not convert to a string by
    // itself.
    for (const char label : labels) List().AddItem(Labelled({label}));
  }

  // Each item's label and top.
  std::string Items() const {
    std::string items;
    // GetItem() returns null past the last item, which ends the loop.
    for (int32_t i = 0; View* const item = List().GetItem(i); ++i) {
      items += item->GetValue().GetMember("label").GetString() + std::to_string(item->GetPos().y);
    }
    return items;
  }
};

TEST_F(ListViewTest, KeepsItsItemsInOrderAndInPlace) {
  Add("ab");
  EXPECT_EQ(List().InsertItem(1, Labelled("c")), 1);
  // An index past the end appends and the real index is returned, while a negative one is refused
  // with -1.
  EXPECT_EQ(List().InsertItem(99, Labelled("d")), 3);
  EXPECT_EQ(List().InsertItem(-1, Labelled("e")), -1);
  EXPECT_EQ(Items(), "a0c20b40d60");
  EXPECT_EQ(List().GetItem(3)->GetRect(), (KivRect{0, 60, 100, 80}));
  EXPECT_EQ(List().GetItem(-1), nullptr);

  // After the first deletion three items are left, so index 3 is out of range by then and, like
  // -1, deletes nothing.
  for (const int32_t index : {0, 3, -1}) List().DeleteItem(index);
  EXPECT_EQ(Items(), "c0b20d40");
}

TEST_F(ListViewTest, ItsBarShowsAndScrollsWhileTheItemsDoNotFit) {
  Add("abc");
  EXPECT_FALSE(Find("VScrollBar").GetVisible());
  Add("def");
  EXPECT_EQ(PixelAt({95, 15}), kBlue);
  // Item 2 starts at 40, so the click at y 5 reaches it only if the bar's button and the wheel
  // have together scrolled by at least 35.
  surface_->Click({95, 55});
  surface_->Wheel({50, 30}, -1);
  surface_->Click({50, 5});
  EXPECT_EQ(List().GetSelectItem(), 2);

  List().ClearItems();
  EXPECT_FALSE(Find("VScrollBar").GetVisible());
  EXPECT_EQ(Bar().GetPosition(), 0);
}

TEST_F(ListViewTest, TheExtentTakesInChangesToEarlierItems) {
  Add("abcd");
  List().GetItem(3)->SetSize({100, 50});
  Add("e");
  // Three items of 20, one of 50 and the new one of 20 make 130.
  EXPECT_EQ(Bar().GetMax(), 130);
  List().GetItem(0)->SetMargin({0, 8, 0, 0}, true);
  List().GetItem(1)->SetSize({100, 1});
  Add("f");
  // The range starts at the first item's top, 8. The heights 20, 1, 20, 50, 20 and 20 add up to
  // 131, so it ends at 139.
  EXPECT_EQ(Bar().GetRange(), std::tuple(8, 139));
  List().DeleteItem(0);
  EXPECT_EQ(Bar().GetRange(), std::tuple(0, 111));
}

TEST_F(ListViewTest, ItsBarFollowsItemsThatChangeOnTheirOwn) {
  Add("abc");
  List().GetItem(2)->SetSize({100, 50});
  EXPECT_EQ(Bar().GetMax(), 90);
  List().GetItem(0)->SetSize({100, 200});
  // A new size alone does not stack the list again. The first item now reaches 200, past the last
  // one, which still ends at 90.
  EXPECT_EQ(Bar().GetMax(), 200);
  // The list is stacked again, and the last item moves below the first.
  List().GetItem(1)->SetVisible(false);
  EXPECT_EQ(Bar().GetMax(), 250);

  // The reference keeps the item alive after its deletion, so that its next change can show that
  // the list no longer listens to it.
  const RefPtr deleted = List().GetItem(2);
  List().DeleteItem(2);
  deleted->SetSize({100, 900});
  EXPECT_EQ(Bar().GetMax(), 200);
}

TEST_F(ListViewTest, LetsGoOfItsItemsAndBarWhenItIsReplaced) {
  Add("abcdef");
  LogCustomEvents("list");
  const RefPtr first = List().GetItem(0);
  Find("list").SetController(&*app_, nullptr);
  surface_->Click({50, 5});
  surface_->Click({95, 55});
  surface_->Wheel({50, 30}, -1);
  EXPECT_FALSE(first->GetSelected());
  EXPECT_EQ(first->GetParent()->GetRelativePos(), (KivPoint{0, 0}));
  // The bar has its own controller and still answers its button, but the content stays where it
  // was.
  EXPECT_EQ(Bar().GetPosition(), 20);
  EXPECT_THAT(Take(), IsEmpty());
}

// The items are the list's until it ends, also once another controller has the view.
TEST_F(ListViewTest, AReplacedListKeepsItsItemsForWhoeverHoldsIt) {
  Add("abc");
  // The reference keeps the controller alive once the view has dropped it.
  const RefPtr old = &List();
  const RefPtr content = old->GetItem(0)->GetParent();
  Find("list").SetController(&*app_, nullptr);
  ASSERT_EQ(old->GetItemCount(), 3);
  EXPECT_EQ(old->GetItem(2)->GetParent(), content);
  // Without its view it makes no items, and takes none out of a content that is no longer its own.
  old->AddItem(Labelled("d"));
  old->DeleteItem(0);
  old->SetSelectItem(0);
  // The new item was not made and one of the three was let go, though the content still has its
  // three children.
  EXPECT_EQ(old->GetItemCount(), 2);
  EXPECT_EQ(old->GetSelectItem(), 0);
  EXPECT_EQ(content->GetChildCount(), 3);
  old->ClearItems();
  EXPECT_EQ(old->GetItemCount(), 0);
  EXPECT_EQ(content->GetChildCount(), 3);
}

TEST_F(ListViewTest, AClickSelectsOneItemAloneButTheProgramMaySelectMore) {
  Add("abc");
  LogCustomEvents("list");
  EXPECT_EQ(List().GetSelectItem(), -1);
  for (const int32_t index : {1, 0, 3}) List().SetSelectItem(index);
  // Index 3 does not exist and reports nothing. Selecting 0 leaves 1 selected, and GetSelectItem()
  // answers with the first of them.
  EXPECT_THAT(Take(), testing::SizeIs(2));
  EXPECT_EQ(List().GetSelectItem(), 0);

  // The first click selects item 2, at 40 to 60, and then deselects 0 and 1 with an event for
  // each. The second click changes nothing, so it adds no event.
  surface_->Click({5, 45});
  surface_->Click({5, 45});
  EXPECT_THAT(Take(), ElementsAre("list OnSelectedChanged NewSelectIndex=2 OldSelectIndex=-1",
                                  "list OnSelectedChanged NewSelectIndex=-1 OldSelectIndex=0",
                                  "list OnSelectedChanged NewSelectIndex=-1 OldSelectIndex=1"));
}

TEST_F(ListViewTest, UsesADescribedContentAndNeedsATemplate) {
  Show(Format(R"(<View id="list" size="100,60">
                   <View id="ListContent" size="90,60"><Layout type="ListLayout" orientation="Horizontal"/></View>%s
                 </View>)",
              kListParts));
  Add("ab");
  // The content's own horizontal layout is kept, so the second item stands 30 to the right, one
  // item's width.
  EXPECT_EQ(Find("ListContent").GetLastChild()->GetPos(), (KivPoint{30, 0}));

  Show("<View id='list'><Controller type='ListView'/></View>");
  Add("a");
  EXPECT_EQ(List().InsertItem(0, {}), -1);
  List().ClearItems();
  EXPECT_EQ(root_->GetFirstChild(), nullptr);
}

TEST_F(ListViewTest, AListOfItselfComesToAnEnd) {
  Show("<View template='endless.xml'/>");
  // The nesting is cut off and logged once, so building the tree returns.
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("nested too deeply")));
}

TEST_F(ListViewTest, AComboBoxOpensAndChooses) {
  Show(Format(R"(<View size="100,100">
                   <View id="combo" size="100,20">
                     <Texture id="Normal" color="FFFF0000"/><Texture id="MouseDown" color="FF00FF00"/>
                     <View id="SelectItem" size="50,20"><Text id="label" anchors="15"/></View>
                     <View id="DropDownList" size="100,60" margin="0,20,0,0">%s</View>
                     <Controller type="ComboBox"/>
                   </View>
                 </View>)",
              kListParts));
  for (const char* label : {"a", "b"}) ControllerOf<ListView>("DropDownList").AddItem(Labelled(label));
  // Reads the state from the pixels: white is an item of the open list, and the box right of
  // SelectItem must show the picture that belongs to that state.
  const auto is_open = [&] {
    const bool open = PixelAt({80, 30}) == kWhite;
    EXPECT_EQ(PixelAt({80, 5}), open ? kGreen : kRed);
    return open;
  };

  EXPECT_FALSE(is_open());
  surface_->Click({5, 5});
  EXPECT_TRUE(is_open());
  surface_->Click({5, 5});
  EXPECT_FALSE(is_open());

  // The last choice is of the item that is selected already.
  for (const auto& [y, label] : {std::pair{50, "b"}, {30, "a"}, {30, "a"}}) {
    surface_->Click({5, 5});
    surface_->Click({5, y});
    EXPECT_FALSE(is_open());
    EXPECT_EQ(Find("SelectItem").GetValue(), Labelled(label));
  }
}

// The box is closed whenever a controller attaches, also to a view that was left open.
TEST_F(ListViewTest, AComboBoxStartsClosed) {
  Show(Format(R"(<View size="100,100">
                   <View id="combo" size="100,20">
                     <View id="DropDownList" size="100,60" margin="0,20,0,0">%s</View>
                     <Controller type="ComboBox"/>
                   </View>
                 </View>)",
              kListParts));
  surface_->Click({5, 5});
  ASSERT_TRUE(Find("DropDownList").GetVisible());
  // The new controller finds the list visible, and has to reset both that and the box's selected
  // state for the next click to open it.
  Find("combo").SetController(&*app_, MakeRef<ComboBox>().get());
  EXPECT_FALSE(Find("DropDownList").GetVisible());
  EXPECT_FALSE(Find("combo").GetSelected());
  surface_->Click({5, 5});
  EXPECT_TRUE(Find("DropDownList").GetVisible());
}

}  // namespace
}  // namespace Kiv::Testing
