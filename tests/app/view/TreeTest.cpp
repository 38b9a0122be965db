/*
 * Checks the view tree: the links between siblings, what may be added where, the layout of
 * children, and the values that travel down and up by name. Most tests hang views under `root_`,
 * record events with Log or Note and compare the order that Take returns. The layout table and the
 * test of many siblings build trees of their own without the fixture.
 */
#include "app/view/NormalLayout.h"
#include "app/view/Scene.h"

namespace Kiv::Testing {
namespace {

using TreeTest = SceneTest;

// The children's names, once the links back are seen to agree with the links forward.
std::string Names(const View& view) {
  std::string forward, backward;
  for (UIObject* child = view.GetFirstChild(); child; child = view.GetNextChild(child)) forward += child->GetName();
  for (UIObject* child = view.GetLastChild(); child; child = view.GetPrevChild(child)) {
    // Inserting at the front undoes the reversed walk: children a and b are met as b, a and give
    // "b", then "ab".
    backward.insert(0, child->GetName());
  }
  EXPECT_EQ(forward, backward);
  return forward;
}

TEST_F(TreeTest, InsertsAndRemovesAtEveryPlace) {
  const auto insert = [&](int32_t index, const char* name) {
    // The temporary reference ends with this statement, so the parent must hold one of its own.
    return root_->InsertChild(index, MakeView({}, name).get());
  };
  // An index past the end means the end: 7 becomes 0 in an empty parent, and 99 becomes 2 after
  // two children. A negative one is refused with -1.
  EXPECT_EQ(insert(7, "b"), 0);
  EXPECT_EQ(insert(0, "a"), 0);
  EXPECT_EQ(insert(99, "d"), 2);
  EXPECT_EQ(insert(2, "c"), 2);
  EXPECT_EQ(insert(-1, "x"), -1);
  EXPECT_EQ(Names(*root_), "abcd");

  // Takes a child from the middle, then the last, then the first, then the only one left.
  for (const auto& [name, left] : {std::pair{"b", "acd"}, {"d", "ac"}, {"a", "c"}, {"c", ""}}) {
    EXPECT_TRUE(root_->DeleteChild(root_->GetChild(name)));
    EXPECT_EQ(Names(*root_), left);
  }
}

TEST_F(TreeTest, RefusesWhatWouldBreakTheTree) {
  const RefPtr top = MakeView();
  View& middle = AddView(*top);
  View& bottom = AddView(middle);
  // In order: nothing, the view itself, its parent, a child it already has, and the root of
  // another tree.
  for (UIObject* refused : std::initializer_list<UIObject*>{nullptr, &middle, top.get(), &bottom, root_.get()}) {
    EXPECT_FALSE(middle.AddChild(refused));
    EXPECT_EQ(middle.InsertChild(0, refused), -1);
  }
  // Only direct children count, and `bottom` is a grandchild of `top`.
  EXPECT_FALSE(top->DeleteChild(&bottom));
  EXPECT_EQ(top->GetNextChild(&bottom), nullptr);
}

TEST_F(TreeTest, MovingAChildRemovesItFirst) {
  View& from = AddView(*root_, {}, "from");
  View& to = AddView(*root_, {}, "to");
  View& child = AddView(from, {}, "child");
  // Raised twice in a move: on removal it names the old parent, on insertion the new one.
  On(child.parent_changed_event, [&](UIObject*, UIObject* parent) { Note("parent " + parent->GetName()); });
  Log(from.children_changed_event, "changed");
  Log(to.children_changed_event, "changed");

  EXPECT_TRUE(to.AddChild(&child));
  EXPECT_THAT(Take(), ElementsAre("parent from", "from changed", "parent to", "to changed"));
  EXPECT_EQ(Names(from) + '|' + Names(to), "|child");
}

TEST_F(TreeTest, AChildThatIsTakenElsewhereOnItsWayStaysThere) {
  View& from = AddView(*root_, {}, "from");
  View& to = AddView(*root_, {}, "to");
  View& child = AddView(from, {}, "child");
  // This runs when the child has left `from` but has not reached `to`. The root takes it first, so
  // the pending AddChild has to give up and return false.
  On(from.children_changed_event, [&] { root_->AddChild(&child); });
  EXPECT_FALSE(to.AddChild(&child));
  EXPECT_EQ(Names(*root_) + '|' + Names(to), "fromtochild|");
}

TEST_F(TreeTest, WalksAndSearchesParentsFirst) {
  View& a = AddView(*root_, {}, "a");
  View& inner = AddView(AddView(a, {}, "b"), {}, "x");
  View& outer = AddView(*root_, {}, "x");
  AddView(*root_, {}, "y");

  std::string order;
  for (UIObject* object = root_->GetNextObject(); object; object = object->GetNextObject()) order += object->GetName();
  EXPECT_EQ(order, "abxxy");
  // GetUIObject searches all descendants in walking order and meets the "x" below "a" first, while
  // GetChild looks at direct children only.
  EXPECT_EQ(root_->GetUIObject("x"), &inner);
  EXPECT_EQ(root_->GetChild("x"), &outer);
  // "y" comes after "a" in the walk but not below it, so the search must stop at the end of the
  // subtree.
  EXPECT_EQ(a.GetUIObject("y"), nullptr);
}

TEST_F(TreeTest, SettersRaiseOnlyWhatChanged) {
  View& view = AddView(*root_, {0, 0, 10, 10}, "v");
  Log(view.move_event, "move");
  Log(view.resize_event, "resize");
  Log(view.visible_changed_event, "visible");
  Log(view.enabled_changed_event, "enabled");
  Log(view.selected_changed_event, "selected");
  const auto set_all = [&] {
    view.SetRect({1, 2, 21, 22}, true);
    view.SetVisible(false);
    view.SetEnable(false);
    view.SetSelected(true);
    // No listener here covers alpha; on the second pass the empty list of invalidations does.
    view.SetAlpha(9);
  };
  set_all();
  EXPECT_THAT(Take(), ElementsAre("v move", "v resize", "v visible", "v enabled", "v selected"));

  surface_.TakeInvalidations();
  set_all();
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_THAT(surface_.TakeInvalidations(), IsEmpty());

  // A new margin announces its move after the layout has.
  view.SetAutoSize(true);
  view.SetMargin({5, 5, 0, 0}, true);
  EXPECT_THAT(Take(), ElementsAre("v move", "v move"));
  EXPECT_TRUE(view.GetAutoSize());
  // Setting a size by hand ends automatic sizing, which the new margin did not.
  view.SetSize({3, 3});
  EXPECT_FALSE(view.GetAutoSize());
}

TEST(NormalLayoutTest, PlacesByAnchorsAndMargins) {
  using namespace Anchors;
  const struct {
    uint8_t anchors;
    // With right and bottom anchors, the right edge is 200 - 30 = 170 and the bottom 101 - 40 =
    // 61, so a size of 40 starts at 130, 21. With all anchors, margins that overlap give no width:
    // the right edge would be 100, left of 150. Without anchors or margins the child is centred:
    // (200 - 40) / 2 = 80, and (101 - 40) / 2 rounds down to 30.
    KivRect margin, expected;
  } kCases[] = {
      {kDefault, {10, 20, 30, 40}, {10, 20, 50, 60}},
      {kRight | kBottom, {10, 20, 30, 40}, {130, 21, 170, 61}},
      {kAll, {10, 5, 20, 6}, {10, 5, 180, 95}},
      {kAll, {150, 0, 100, 0}, {150, 0, 150, 101}},
      {0, {}, {80, 30, 120, 70}},
      {0, {30, 1, 10, 1}, {120, 31, 160, 71}},
      {0, {-30, -1, 10, 1}, {-120, -31, -80, 9}},
      {0, {INT32_MIN, 0, INT32_MIN, 0}, {-80, 30, -40, 70}},
  };
  for (const auto& [anchors, margin, expected] : kCases) {
    const RefPtr parent = MakeView({0, 0, 200, 101});
    const RefPtr child = MakeView();
    child->SetAttributes({.size = {40, 40}, .anchors = anchors, .margin = margin});
    parent->AddChild(child.get());
    EXPECT_EQ(child->GetRect(), expected) << int{anchors};
  }
}

TEST_F(TreeTest, AMovedChildStaysUnderAnyAnchorsAndFollowsThem) {
  View& child = AddView(*root_, {0, 0, 10, 10});
  child.SetPos({30, 40});
  // kAll must stay below 255, or this uint8_t would wrap round and the loop never end.
  for (uint8_t anchors = 0; anchors <= Anchors::kAll; ++anchors) {
    child.SetAnchors(anchors);
    root_->DoLayout();
    EXPECT_EQ(child.GetRect(), (KivRect{30, 40, 40, 50}));
  }

  // The loop has left the child anchored to all sides. The batch holds the layout back until its
  // end, when the child grows by the 10 and 20 that the root gained.
  root_->BeginChildBatch();
  root_->SetSize({110, 120});
  EXPECT_EQ(child.GetSize(), (KivSize{10, 10}));
  root_->EndChildBatch(true);
  EXPECT_EQ(child.GetSize(), (KivSize{20, 30}));
}

// Makes `object` keep the value that it is given, as a text does.
void KeepValue(Listeners& listeners, UIObject& object, KivData& kept) {
  listeners.On(object.set_value_event, [&](UIObject*, KivData&, const KivData& given) { kept = given; });
  listeners.On(object.get_value_event, [&](UIObject*, KivData& out, const KivData&) { out = kept; });
}

TEST_F(TreeTest, ValuesFollowTheNamesOfChildren) {
  KivData a, b;
  KeepValue(*this, AddView(*root_, {}, "a"), a);
  KeepValue(*this, AddView(AddView(*root_, {}, "inner"), {}, "b"), b);
  // Has no name, so it must add nothing to the value.
  AddView(*root_);

  root_->SetValue(Json(R"({"a": 1, "inner": {"b": "two"}, "unknown": 3})"));
  EXPECT_EQ(root_->GetValue(), Json(R"({"a": 1, "inner": {"b": "two"}})"));

  // The children receive this copy, not the value given, so clearing it keeps 5 from reaching "a".
  On(root_->set_value_event, [](UIObject*, KivData& copy, const KivData&) { copy.Clear(); });
  root_->SetValue(Json(R"({"a": 5})"));
  EXPECT_EQ(a, KivData(1));
}

TEST_F(TreeTest, HostDataFollowsTheMetadataTypesOfDescendants) {
  KivData name;
  View& field = AddView(AddView(*root_));
  KeepValue(*this, field, name);
  root_->SetMetadataType("Form");
  field.SetMetadataType("Name");
  const auto set_data = [&](const char* text, const char* format) {
    surface_.Entries().setData(surface_.Handle(), text, format);
    // Reads the field after the call, so refused data shows up as the value from before.
    return name.GetString();
  };

  EXPECT_EQ(set_data(R"({"Form": {"Name": "first"}})", "json"), "first");
  EXPECT_EQ(set_data(Json(R"({"Form": {"Name": "xml"}})").ToText(KivDataFormat::kXml).c_str(), "xml"), "xml");
  EXPECT_EQ(set_data(R"({"Form": {"Name": "no"}})", "JSON"), "xml");
  EXPECT_EQ(set_data(R"({"Other": {"Name": "no"}})", "json"), "xml");
  // A second key beside the root's type makes the whole text refused, even though "Form" matches.
  EXPECT_EQ(set_data(R"({"Form": {"Name": "no"}, "Other": 1})", "json"), "xml");
  EXPECT_EQ(set_data(nullptr, nullptr), "xml");
  EXPECT_EQ(root_->GetMetadata(), Json(R"({"Form": {"Name": "first"}})"));

  // What any other kind of object does.
  field.UIObject::SetMetadata(Json(R"({"Name": 7})"));
  EXPECT_EQ(field.UIObject::GetMetadata(), Json(R"({"Form": {"Name": 7}})"));
}

TEST_F(TreeTest, TheDeepestTreeDoesEverything) {
  View* bottom = root_.get();
  // With the root this makes kMaxDepth - 1 levels, so there is room for one more: a view with a
  // child is refused, and `last` fits.
  for (int depth = 1; depth < View::kMaxDepth - 1; ++depth) {
    bottom = &AddView(*bottom, {0, 0, 100, 100}, "v");
    bottom->SetAnchors(Anchors::kAll);
    bottom->SetLayered(depth % 2 == 0);
  }
  const RefPtr two_levels = MakeView();
  AddView(*two_levels);
  EXPECT_FALSE(bottom->AddChild(two_levels.get()));
  View& last = Fill(AddView(*bottom, {0, 0, 100, 100}, "last"), kRed);
  EXPECT_FALSE(last.AddChild(MakeView().get()));

  Log(last.click_event, "click");
  // Resizes and passes values through the whole tree from inside the click, on top of the stack
  // that the click already uses.
  On(last.click_event, [&] {
    root_->SetSize({50, 50});
    root_->SetValue(root_->GetValue());
  });
  surface_.Click({5, 5});
  EXPECT_THAT(Take(), ElementsAre("last click"));
  EXPECT_EQ(bottom->GetSize(), (KivSize{50, 50}));
  EXPECT_EQ(PixelAt(surface_.Paint(), 5, 5), kRed);
}

// Anything here that took time or stack in proportion to the number of siblings would never finish.
TEST(TreeSizeTest, AHundredThousandSiblingsComeAndGo) {
  RefPtr view = MakeView({0, 0, 10, 10});
  for (int i = 0; i < 100'000; ++i) AddView(*view, {0, 0, 1, 1});
  for (int i = 0; i < 20'000; ++i) view->DeleteChild(view->GetLastChild());
  // The last of the 80,000 children left, so it is gone only if the release got through the whole
  // list.
  const WeakPtr<UIObject> last = view->GetLastChild();
  view = nullptr;
  EXPECT_FALSE(last);
}

// At this limit the 100,000 siblings above take about 100 MB.
static_assert(sizeof(View) <= 1024);

}  // namespace
}  // namespace Kiv::Testing
