/*
 * Checks how XML descriptions become trees of objects, from single attributes up to templates,
 * controllers, layouts and limits on nesting. The fixture registers a leaf element, a controller
 * and a layout that record how they are called. A test then describes a view to a TestApp, or asks
 * it for a root view by name, and compares the tree as outline text or as a number of objects.
 * Messages and notes gather on the side until TakeLog or TakeNotes fetches them, so those calls
 * must stand right after the steps they judge.
 */
#include "app/description/Attributes.h"
#include "app/description/ElementRegistry.h"
#include "app/description/PartSerializers.h"
#include "app/description/TypeRegistry.h"
#include "app/description/ViewSerializer.h"
#include "foundation/Strings.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::Note;
using Testing::TakeLog;
using Testing::TakeNotes;
using Testing::TestApp;

class Leaf final : public UIObject {
 public:
  static constexpr const char* kTypeName = "Leaf";

  Leaf() : UIObject(kTypeName) {}
  bool Draw(Graphic::Canvas&, const KivRect&, uint8_t) override { return false; }

  std::string text;
};

// Appends to the text instead of setting it, so a leaf that is read several times shows every
// reading in order. The check needs the application to be set on the leaf before its reader runs.
void ReadLeaf(Application& application, const XmlNode& element, Leaf& leaf) {
  EXPECT_EQ(leaf.GetApplication(), &application);
  leaf.text += GetAttrText(element, "text");
}

class NotingController final : public Controller {
 public:
  static constexpr const char* kTypeName = "Noting";

  NotingController() : Controller(kTypeName) {}
  // Needs a view with at least one child, because the last child's name goes into the note. That
  // name shows how far the children had been read when the controller was attached.
  void OnAttach(Application*) override {
    Note("attach " + GetName() + " after " + GetView()->GetLastChild()->GetName());
  }
  void LoadAttributes(const KivData& attributes) override {
    Note("controller " + attributes.ToText(KivDataFormat::kJson));
  }
};

// Running the layout and placing a child both leave notes, so a second layout run or an unexpected
// placement would break a test that compares the whole list.
class NotingLayout final : public Layout {
 public:
  static constexpr const char* kTypeName = "Noting";

  NotingLayout() : Layout(kTypeName) {}
  void LoadAttributes(const KivData& attributes) override { Note("layout " + attributes.GetMember("gap").GetString()); }
  void DoLayout(View&) override { Note("lay out"); }
  void PlaceChild(const KivRect&, UIObject&) override { Note("place"); }
  void UpdateChildMargins(const KivRect&, UIObject&) override {}
};

// The tree as text, such as "root(a b(c))". An object without a name is its class.
std::string Outline(const UIObject& object) {
  std::string text = object.GetName().empty() ? object.GetTypeName() : object.GetName();
  // An object that is no view has no children to walk, which ends the recursion.
  const UIObject* child = object.AsView() ? object.AsView()->GetFirstChild() : nullptr;
  if (!child) return text;
  // The first child is preceded by the opening bracket and the later ones by a blank. The return
  // above keeps a childless object from getting a closing bracket without an opening one.
  for (char separator = '('; child; child = child->GetNextSibling(), separator = ' ')
    text += separator + Outline(*child);
  return text + ')';
}

// The root counts too: a view with 64 leaves gives 65.
size_t CountObjects(const View& root) {
  size_t count = 0;
  for (const UIObject* object = &root; object; object = object->GetNextObject()) ++count;
  return count;
}

// Sets app.xml last, so an entry of that name in the given files is replaced.
Testing::Files WithTemplates(const std::string& templates, Testing::Files files = {}) {
  files["app.xml"] = R"(<Application><Resource type="template">)" + templates + "</Resource></Application>";
  return files;
}

// The templates t1 to t<count>, each made from `format` with its own number and the next.
std::string NumberedTemplates(int count, std::string (*format)(int number, int next)) {
  std::string templates;
  // The last template names one that is not made: with a count of 65, t65 refers to t66. The tests
  // use this to see where a chain runs out.
  for (int number = 1; number <= count; ++number) templates += format(number, number + 1);
  return templates;
}

class DescriptionTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, while the registries are shared, so the same
  // three types are registered again and again and registering must bear that.
  DescriptionTest() {
    ElementRegistry::GetInstance().Register<Leaf, &ReadLeaf>();
    ControllerRegistry::GetInstance().Register<NotingController>();
    LayoutRegistry::GetInstance().Register<NotingLayout>();
  }
};

TEST_F(DescriptionTest, ASizeNeedsBothNumbersWithACommaRightAfterTheFirst) {
  // Blanks before a number and text after the second one do no harm, but a blank before the comma
  // does. Numbers are decimal: "010" is 10, and "0x10" stops at the x and gives 0. One that is too
  // large becomes INT32_MAX.
  const std::pair<const char*, std::optional<KivSize>> kCases[] = {
      {"100,50", {{100, 50}}},
      {" -1, +2px", {{-1, 2}}},
      {"1,2,3", {{1, 2}}},
      {"010,0x10", {{10, 0}}},
      {"100", {}},
      {"100;50", {}},
      {"100 ,50", {}},
      {"9999999999,1", {{INT32_MAX, 1}}},
  };
  for (const auto& [text, size] : kCases) EXPECT_EQ(ParseSize(text), size) << text;
}

TEST_F(DescriptionTest, ReadsAttributesAndChildrenAndSkipsWhatItDoesNotKnow) {
  TestApp app;
  View& root = app.Describe(R"(
      <View id="root" size="100,80" alpha="0x80" enable="false" layered="true" metadatatype="form" colour="red">
        <View id="a" margin="1,2,3,4" anchors="15" alpha="300" visible="FALSE" floating="true"><Leaf text="x"/></View>
        <Unknown><View/></Unknown><view/>
        <Leaf id="b" size="5,6" margin="1,2,3" visible="false"/>
        <Texture id="fill" color="ff102030"/><Texture id="off" visible="false" value="missing.png"/>
        <Template id="item" size="7,8"><Leaf/></Template>
      </View>)");
  // Unknown drops out together with the View inside it, and so does the lower-case view, as
  // element names are case-sensitive. Textures and templates are kept apart from the children, so
  // the outline does not show them.
  EXPECT_EQ(Outline(root), "root(a(Leaf) b)");
  EXPECT_EQ(root.GetAlpha(), 128);
  EXPECT_TRUE(!root.GetEnable() && root.GetLayered() && !root.IsFloating());
  EXPECT_EQ(root.GetMetadataType(), "form");

  const View& a = *root.FindChildView("a");
  // Anchors 15 tie all four edges to the parent of 100 by 80: left 1, top 2, right 100 - 3 = 97,
  // bottom 80 - 4 = 76.
  EXPECT_EQ(a.GetRect(), (KivRect{1, 2, 97, 76}));
  // Alpha 300 is limited to 255, and "FALSE" in capitals does not hide the view.
  EXPECT_TRUE(a.GetAlpha() == 255 && a.GetVisible() && a.IsFloating());
  EXPECT_EQ(ObjectCast<Leaf>(a.GetFirstChild())->text, "x");
  // A margin of three numbers is ignored as a whole, so the leaf stays at 0,0 with its own size.
  EXPECT_EQ(root.GetChild("b")->GetRect(), (KivRect{0, 0, 5, 6}));
  EXPECT_FALSE(root.GetChild("b")->GetVisible());

  EXPECT_TRUE(root.GetTexture("fill")->IsOpaque());
  EXPECT_FALSE(root.GetTexture("off")->GetVisible());
  // A texture that cannot load its image is still made and keeps its value; the failure shows only
  // in the log.
  EXPECT_EQ(root.GetTexture("off")->GetValue(), "missing.png");
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));
  // The name given here replaces the template's id, so the view is called "first" and not "item".
  const RefPtr<View> item = ObjectCast<Template>(root.GetTemplate("item"))->CreateView(*app, "first");
  EXPECT_EQ(Outline(*item), "first(Leaf)");
  EXPECT_EQ(item->GetSize(), (KivSize{7, 8}));
}

TEST_F(DescriptionTest, TheLastKnownControllerComesAfterTheChildrenAndTheLayoutRunsOnce) {
  TestApp app;
  app.Describe(R"(<View>
                    <Controller type="Noting" id="first"/><Controller type="Noting" id="second" step="5"/>
                    <Controller type="noting"/><Controller/>
                    <Layout type="NormalLayout"/><Layout type="Noting" gap="3"/><Layout type="Unknown"/>
                    <Leaf id="a"/><Leaf id="b"/>
                  </View>)");
  // The type "noting" and the missing type match no controller, so "second" is the last known one,
  // and "first" leaves no note at all. The layout is chosen likewise. The controller is named and
  // attached before it gets its attributes, which no longer contain the type, and the layout runs
  // after everything else.
  EXPECT_THAT(
      TakeNotes(),
      ElementsAre("layout 3", "attach second after b",
                  "controller " + Json(R"({"id":"second","step":"5"})").ToText(KivDataFormat::kJson), "lay out"));
}

TEST_F(DescriptionTest, AnElementChangesTheTemplatesChildOfItsNameAndClass) {
  TestApp app(
      WithTemplates(R"(<Template id="card" template="base.xml" alpha="9"><Leaf id="title" text="b"/></Template>)",
                    {{"base.xml", R"(<View size="20,10" alpha="1">
                                               <Leaf id="title" text="a" size="3,4"/><View id="body"><Leaf/></View><Leaf/>
                                             </View>)"}}));
  View& root = app.Describe(R"(<View id="root" template="card">
                                 <Leaf id="title" text="c"/><View id="body"><Leaf id="more"/></View>
                                 <View id="title"/><Leaf/>
                               </View>)");
  // The first three children come from base.xml. The element's title leaf and body view change
  // theirs, so "more" follows the leaf already in body. The View called title has the name but not
  // the class, and the last Leaf has no name, so both are added as new children.
  EXPECT_EQ(Outline(root), "root(title body(Leaf more) Leaf title Leaf)");
  // The innermost template is read first: base.xml gives "a", card adds "b" and the element adds
  // "c". By the same order alpha 9 of card wins over 1, while the sizes that only base.xml sets
  // remain.
  EXPECT_EQ(ObjectCast<Leaf>(root.GetChild("title"))->text, "abc");
  EXPECT_EQ(root.GetChild("title")->GetSize(), (KivSize{3, 4}));
  EXPECT_EQ(root.GetSize(), (KivSize{20, 10}));
  EXPECT_EQ(root.GetAlpha(), 9);

  // Elements are matched with children from the template, not with each other, so two leaves of
  // one name stay two. A missing template costs a message, but the view is still made.
  EXPECT_EQ(Outline(app.Describe(R"(<View template="missing"><Leaf id="a"/><Leaf id="a"/></View>)")), "View(a a)");
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing".)"));
}

TEST_F(DescriptionTest, ARootViewComesFromATemplateBeforeAFile) {
  TestApp app({
      {"app.xml", R"(<Application>
                       <Resource type="template" value="templates.xml"><Template id="ignored"/></Resource>
                       <Resource type="template" value="missing.xml"/><Resource type="font"><Template id="ignored"/></Resource>
                       <Resource type="template"><Template id="inline"/></Resource>
                     </Application>)"},
      {"templates.xml", R"(<Anything>
                             <Template id="inline"><Leaf/></Template><Template id="file.xml" value="other.xml"/>
                             <Template id="odd" value="odd.xml"/><Template id="late" value="storage:late.xml"/>
                           </Anything>)"},
      {"file.xml", R"(<View id="file"/>)"},
      {"other.xml", R"(<View id="other"/>)"},
      {"odd.xml", R"(<Odd><Leaf/></Odd>)"},
      {"broken.xml", "<View>"},
  });
  // None of these gives a root view. Templates written inside a resource that has a value, or
  // inside one of another type, are not taken, so "ignored" is looked for as a file. The empty
  // name fails without a message.
  for (const char* name : {"ignored", "odd", "odd.xml", "broken.xml", "late", ""}) {
    EXPECT_EQ(app.CreateRootView(name), nullptr) << name;
  }
  // The first message comes from loading app.xml, the others from the loop in its order. The text
  // of broken.xml is six characters long, so the parser finds its end at column 7.
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.xml".)", R"(Cannot open "ignored".)",
                                     R"("odd" describes no view: its root element is "Odd".)",
                                     R"("odd.xml" describes no view: its root element is "Odd".)",
                                     R"(Cannot read "broken.xml": no element found at line 1, column 7.)",
                                     R"(Cannot open "storage:late.xml".)"));
  // Both templates.xml and a later resource define this name. The leaf shows that the first
  // definition is kept.
  EXPECT_EQ(Outline(*app.CreateRootView("inline")), "inline(Leaf)");
  EXPECT_EQ(Outline(*app.CreateRootView("file.xml")), "other");
  // Asked directly, the template accepts a file whose root element is Odd; only the way through
  // CreateRootView insists on a view. The empty name leaves the view nameless.
  EXPECT_EQ(Outline(*app->GetTemplate("odd")->CreateView(*app, "")), "View(Leaf)");

  // A template's file is tried until it is there, and then never again.
  app.Dir().Write("storage/late.xml", R"(<View id="first"/>)");
  EXPECT_EQ(Outline(*app.CreateRootView("late")), "first");
  app.Dir().Write("storage/late.xml", R"(<View id="second"/>)");
  EXPECT_EQ(Outline(*app.CreateRootView("late")), "first");
}

// A parsed description keeps no empty attribute, but a reader is not to rely on that: an empty value names no file.
TEST_F(DescriptionTest, ATemplateWithAnEmptyValueIsItsOwnDescription) {
  TestApp app;
  const auto element = std::make_shared<XmlNode>(XmlNode{.name = "Template", .attributes = {{"value", ""}}});
  element->children.push_back({.name = "Leaf"});
  const RefPtr<Template> inline_template = TemplateSerializer::Create(element);
  // The leaf is found only if the element's own children are read; taking the empty value for a
  // file would lose it.
  const RefPtr<View> view = inline_template->CreateView(*app, "made");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Outline(*view), "made(Leaf)");
}

TEST_F(DescriptionTest, AChainOfTemplatesEndsAfterSixtyFour) {
  TestApp app(WithTemplates(NumberedTemplates(65, [](int number, int next) {
    return Format(R"(<Template id="t%d" template="t%d"><Leaf/></Template>)", number, next);
  })));
  // The templates t2 to t65 are 64, each adding one leaf, so with the view there are 65 objects.
  // The missing t66 is reached, which shows that 64 templates are still allowed.
  EXPECT_EQ(CountObjects(app.Describe(R"(<View template="t2"/>)")), 1u + 64);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "t66".)"));
  // Starting one earlier makes t65 the 65th template. It is refused, so t1 to t64 supply the 64
  // leaves.
  EXPECT_EQ(CountObjects(app.Describe(R"(<View template="t1"/>)")), 1u + 64);
  EXPECT_THAT(TakeLog(), ElementsAre("ViewSerializer.Read:templates are nested too deeply:t65"));
}

TEST_F(DescriptionTest, ATemplateInsideItselfCountsAsMissing) {
  TestApp app(WithTemplates(R"(<Template id="a"><View template="b.xml"/><View template="a"/></Template>)",
                            {{"b.xml", R"(<View id="b" template="b.xml"><View template="a"/></View>)"}}));
  // The view b refers to b.xml from within b.xml, and both views that name "a" stand inside "a".
  // All three references are dropped and the views stay without the template's children. The log
  // has a single message, for the first of them that is met.
  EXPECT_EQ(Outline(*app.CreateRootView("a")), "a(b(View) View)");
  EXPECT_THAT(TakeLog(), ElementsAre("ViewSerializer.Read:template uses itself:b.xml"));
}

TEST_F(DescriptionTest, TemplatesThatDoubleAtEveryLevelAreCutShort) {
  TestApp app(WithTemplates(NumberedTemplates(40, [](int number, int next) {
    return Format(R"(<Template id="t%d"><View template="t%d"/><View template="t%d"/></Template>)", number, next, next);
  })));
  // Without a limit the 40 levels would make 1 + 2 + 4 and so on up to 2^40 objects, more than two
  // trillion.
  EXPECT_LE(CountObjects(*app.CreateRootView("t1")), ViewSerializer::kMaxTemplateElements);
  // Reading goes depth first, so the missing t41 is met at the bottom long before the elements run
  // out. It is reported once, though many views name it.
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "t41".)", HasSubstr("too many elements")));
  // The limit is for one reading.
  EXPECT_EQ(CountObjects(*app.CreateRootView("t38")), 15u);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "t41".)"));
}

TEST_F(DescriptionTest, TemplatesCannotMakeATreeDeeperThanAViewMayBe) {
  TestApp app(WithTemplates(NumberedTemplates(60, [](int number, int next) {
    return Format(R"(<Template id="t%d"><View><View><View template="t%d"/></View></View></Template>)", number, next);
  })));
  // A template's root merges with the view that names it, so each template adds three levels and
  // 60 would make 181. The chain itself stays below the 64 allowed templates, so it is the depth
  // of views that ends it. With one object on each level, the count equals the depth.
  EXPECT_EQ(CountObjects(*app.CreateRootView("t1")), size_t{View::kMaxDepth});
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("objects are nested too deeply")));
}

TEST_F(DescriptionTest, AHandlerMayDoAnythingInTheMiddleOfAReading) {
  const char* const kDescription = R"(<View size="9,9">
                                        <View anchors="15"><Event><OnResize value="resized"/></Event></View>
                                        <View anchors="15"><Event><OnResize value="resized"/></Event></View>
                                      </View>)";
  TestApp app({{"view.xml", kDescription}});
  // The anchored children are resized while the file is being read, so the handler starts another
  // reading of the same file inside the first, and that one does the same again. The nesting limit
  // ends this, and the outermost reading must still return its view.
  app.Define("resized", [&] { app->CreateRootView("view.xml", false); });
  EXPECT_NE(app.CreateRootView("view.xml"), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("nested too deeply")));

  // The reading goes on to its end, but what it made belongs to an application that has ended, and is given to no one.
  app.Define("resized", [&] { app.End(); });
  EXPECT_EQ(app.CreateRootView("view.xml"), nullptr);
}

}  // namespace
}  // namespace Kiv
