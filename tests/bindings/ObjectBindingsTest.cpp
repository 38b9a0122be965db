#include <string>
#include <string_view>
#include <vector>

#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TakeLog;
using Testing::TakeNotes;
using Testing::TestApp;

const Testing::Files kPackage = {
    {"box.xml", R"(<View id="box" pos="5,6" size="40,30"><View id="inner" pos="1,2" size="10,10"/></View>)"},
    {"check.xml", R"(<View id="check" size="20,20"><Controller type="CheckBox"/></View>)"},
    {"form.xml", R"(<View id="form" size="200,200">
                      <View id="list" size="100,60">
                        <Template id="ListItem" size="30,20"><Text id="label"/></Template>
                        <Controller type="ListView"/>
                      </View>
                    </View>)"},
    {"app.xml", R"(<Application id="test"><Script value="main.lua"/>
                     <Resource><Template id="row" src="box.xml"/></Resource></Application>)"},
    {"main.lua", ""},
};

class ObjectBindingsTest : public testing::Test {
 protected:
  TestApp app_{kPackage};
};

class CollectionTest : public ObjectBindingsTest {
 protected:
  CollectionTest() { app_.Describe(R"(<View id="root" size="50,50"/>)"); }

  static size_t Survivors() { return Testing::CountWatched(); }
};

// A function that names its own object makes no cycle that outlives both: what neither a script nor kiv holds goes,
// whatever its functions capture.
TEST_F(CollectionTest, AnObjectThatOnlyItsOwnFunctionsNameIsCollected) {
  app_.Eval(R"(for i = 1, 1000 do
                 local v = UI.View(); watch(v)
                 v:AttachEvent('OnClick', function() v:SetAlpha(i % 256) end)
                 local t = Timer(); watch(t)
                 t:AttachEvent('OnTimer', function() t:Stop() end)
                 local r = Net.HttpRequest(); watch(r)
                 r:AttachEvent('OnComplete', function() note(r:GetData()) end)
                 -- Held by kiv for a while, and then no more.
                 if i % 2 == 0 then
                   view:AddChild(v); view:DeleteChild(v)
                   t:Start(); t:Stop()
                 end
               end
               collectgarbage(); collectgarbage())");
  EXPECT_EQ(Survivors(), 0u);

  // An animation holds the view that it is bound to. A chain of objects that hold each other natively, and that only
  // scripts held, may take one collection more for each link.
  app_.Eval(R"(for i = 1, 100 do
                 local v = UI.View(); watch(v)
                 v:AttachEvent('OnClick', function() v:SetAlpha(0) end)
                 local a = Animation.AlphaAnimation(); watch(a)
                 a:AttachEvent('OnAnimation', function() a:Stop() v:SetAlpha(0) end)
                 a:Bind(v)
                 if i % 2 == 0 then a:Start(); a:Stop() end
               end
               for i = 1, 4 do collectgarbage() end)");
  EXPECT_EQ(Survivors(), 0u);
}

// A view in a tree that only a script holds is held by its tree: its functions stay while the tree is built and
// shown, and go with the tree, though they name it.
TEST_F(CollectionTest, ATreeKeepsTheFunctionsOfItsViewsAndTakesThemAlong) {
  app_.Eval(R"(panel = UI.View(); panel:SetSize(20, 20); watch(panel)
               do
                 local button = UI.View(); button:SetSize(10, 10); watch(button)
                 local inner = UI.View(); watch(inner); panel:AddChild(inner); inner:SetSize(20, 20)
                 inner:AddChild(button)
                 button:AttachEvent('OnClick', function() note('clicked', panel:GetAlpha()) end)
               end
               collectgarbage(); collectgarbage()
               view:AddChild(panel))");
  EXPECT_EQ(Survivors(), 3u);
  (*app_).GetRootView("root")->FireClick({3, 4}, 1, 0);
  EXPECT_THAT(TakeNotes(), ElementsAre("clicked 255"));

  // A dialog taken out of the tree and let go of.
  app_.Eval("view:DeleteChild(panel); panel = nil; collectgarbage(); collectgarbage()");
  EXPECT_EQ(Survivors(), 0u);
}

// A tree holds its views downward only: a child that a script keeps, with a function, keeps no parent let go of.
TEST_F(CollectionTest, AKeptChildKeepsNoParent) {
  app_.Eval(R"(do
                 local box = CreateView('box.xml'); watch(box)
                 inner = box:GetChild('inner')
                 inner:AttachEvent('OnClick', function() note('x') end)
               end
               for i = 1, 4 do collectgarbage() end)");
  EXPECT_EQ(Survivors(), 0u);
  EXPECT_EQ(app_.Eval("return inner:GetParent()"), "nil");
}

// What kiv holds keeps its functions when the script lets go of it: a view in a tree, a timer that runs.
TEST_F(CollectionTest, AnObjectThatKivHoldsKeepsItsFunctions) {
  app_.Eval(R"(local v = UI.View(); v:SetID('child'); v:SetSize(10, 10); view:AddChild(v)
               v:AttachEvent('OnClick', function() note('clicked', v:GetID()) end)
               local t = Timer(); t:SetInterval(20)
               local ticks = 0
               t:AttachEvent('OnTimer', function() ticks = ticks + 1; note('tick', ticks); if ticks == 2 then t:Stop() end end)
               t:Start(); watch(v); watch(t)
               collectgarbage(); collectgarbage())");
  ASSERT_EQ(Survivors(), 2u);
  ASSERT_TRUE(Testing::RunUntil([] { return TakeNotes() == std::vector<std::string>{"tick 1"}; }));
  ASSERT_TRUE(Testing::RunUntil([] { return TakeNotes() == std::vector<std::string>{"tick 2"}; }));
  (*app_).GetRootView("root")->FireClick({3, 4}, 1, 0);
  EXPECT_THAT(TakeNotes(), ElementsAre("clicked child"));

  // The timer has stopped itself; once the view leaves the tree, nothing holds either.
  app_.Eval("view:DeleteChild(view:GetChild('child')); collectgarbage(); collectgarbage()");
  EXPECT_EQ(Survivors(), 0u);
  Testing::RunFor(std::chrono::milliseconds(60));
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

// Objects that hold each other natively, an animation its target and a list its content and items, go when no script
// reaches them and nothing above them is held beyond that, whatever their functions name.
TEST_F(CollectionTest, ObjectsThatHoldEachOtherGoWhenNothingAboveThemIsHeld) {
  const char* const cases[] = {
      // The view names the animation bound to it.
      R"(for i = 1, 100 do
           local v = UI.View(); watch(v)
           local a = Animation.AlphaAnimation(); watch(a)
           v:AttachEvent('OnClick', function() a:Start() end)
           a:Bind(v)
           if i % 2 == 0 then a:Start(); a:Stop() end
         end)",
      // Items name their list, which is out of every tree.
      R"(for i = 1, 20 do
           local form = CreateView('form.xml'); watch(form)
           local list = form:GetChild('list'); watch(list)
           for j = 1, 3 do list:AddItem({label = 'x'}) end
           for j = 0, 2 do
             local item = list:GetItem(j); watch(item)
             item:AttachEvent('OnClick', function() list:SetSelectItem(j) end)
           end
         end)",
      // A panel with its list and an animated button, shown and then taken out of the tree.
      R"(for i = 1, 5 do
           local panel = CreateView('form.xml'); watch(panel); view:AddChild(panel)
           local list = panel:GetChild('list'); watch(list)
           list:AddItem({label = 'a'})
           local item = list:GetItem(0); watch(item)
           item:AttachEvent('OnClick', function() list:SetSelectItem(0) end)
           local button = UI.View(); watch(button); panel:AddChild(button)
           local fade = Animation.AlphaAnimation(); watch(fade); fade:Bind(button)
           button:AttachEvent('OnClick', function() fade:Start() end)
           collectgarbage()
           view:DeleteChild(panel)
         end)",
  };
  for (const char* code : cases) {
    app_.Eval(code);
    app_.Eval("for i = 1, 4 do collectgarbage() end");
    EXPECT_EQ(Survivors(), 0u) << code;
  }
}

// What a root holds through such objects keeps its functions when no script reaches it: the items of a list in the
// tree, and the target of a running animation, out of every tree.
TEST_F(CollectionTest, WhatARootHoldsThroughAnotherObjectKeepsItsFunctions) {
  app_.Eval(R"(do
                 local form = CreateView('form.xml'); view:AddChild(form)
                 local list = form:GetChild('list'); list:AddItem({label = 'a'})
                 list:GetItem(0):AttachEvent('OnClick', function() note('item', list:GetSelectItem()) end)
                 local v = UI.View(); watch(v)
                 v:AttachEvent('OnMove', function() if v:GetPos() == 30 then note('moved') end end)
                 local a = Animation.PosAnimation(); a:SetFrames(3); a:SetStart(0, 0); a:SetEnd(30, 40); watch(a)
                 a:Bind(v); a:Start()
               end
               for i = 1, 4 do collectgarbage() end)");
  ASSERT_TRUE(Testing::RunUntil([] { return TakeNotes() == std::vector<std::string>{"moved"}; }));
  (*app_).GetRootView("root")->FireClick({3, 4}, 1, 0);
  EXPECT_THAT(TakeNotes(), ElementsAre("item 0"));

  // The animation has ended, and lets go of its target.
  app_.Eval("for i = 1, 4 do collectgarbage() end");
  EXPECT_EQ(Survivors(), 0u);
}

// An object moved from one holder straight to another is held by the new one alone: it keeps its functions when only
// the new one is held, and goes with the new one though the old one is kept.
TEST_F(CollectionTest, AnObjectMovedToAnotherHolderIsHeldByTheNewOne) {
  struct Move {
    const char* name;
    const char* code;  // Leaves `moved` to be fired, in `check`, or nothing to survive but what `kept` holds.
    const char* check;
    size_t survivors;
  };
  const Move moves[] = {
      {"a view to a tree that is shown, its old parent let go of",
       R"(local a = UI.View(); a:SetSize(50, 50); watch(a)
          local c = UI.View(); c:SetID('c'); c:SetSize(10, 10); watch(c); a:AddChild(c)
          c:AttachEvent('OnClick', function(s) note('clicked', s:GetID()) end)
          local b = UI.View(); b:SetID('b'); b:SetSize(50, 50); watch(b)
          b:AddChild(c); view:AddChild(b))",
       "click", 2},
      {"an item out of a list let go of to a tree that is shown",
       R"(local form = CreateView('form.xml'); watch(form)
          local list = form:GetChild('list'); list:AddItem({label = 'a'})
          local item = list:GetItem(0); item:SetID('c'); item:SetSize(10, 10); watch(item)
          item:AttachEvent('OnClick', function(s) note('clicked', s:GetID()) end)
          local b = UI.View(); b:SetID('b'); b:SetSize(50, 50); watch(b)
          b:AddChild(item); view:AddChild(b))",
       "click", 2},
      {"a view to a parent let go of, its old parent kept",
       R"(kept = UI.View(); watch(kept)
          local c = UI.View(); watch(c); kept:AddChild(c)
          c:AttachEvent('OnClick', function() note(c:GetID()) end)
          local b = UI.View(); watch(b); b:AddChild(c))",
       "", 1},
      {"a target to a kept animation, its old one let go of",
       R"(local v = UI.View(); watch(v)
          v:AttachEvent('OnMove', function() if v:GetPos() == 30 then note('moved') end end)
          local a = Animation.AlphaAnimation(); watch(a); a:Bind(v); a:Bind(UI.View())
          kept = Animation.PosAnimation(); kept:SetFrames(3); kept:SetStart(0, 0); kept:SetEnd(30, 40); watch(kept)
          kept:Bind(v))",
       "move", 2},
      {"a target to an animation let go of, its old one kept",
       R"(kept = Animation.AlphaAnimation(); watch(kept)
          local v = UI.View(); watch(v); kept:Bind(v)
          v:AttachEvent('OnClick', function() kept:Start() end)
          local w = UI.View(); watch(w); kept:Bind(w)
          local a = Animation.AlphaAnimation(); watch(a); a:Bind(v))",
       "", 2},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    for (const char* between : {"", "collectgarbage()"}) {
      SCOPED_TRACE(between);
      std::string code = move.code;
      // A collection between the two holders.
      if (const size_t last = code.rfind('\n'); *between) code.insert(last, std::string("\n") + between);
      app_.Eval("do " + code + " end for i = 1, 4 do collectgarbage() end");
      EXPECT_EQ(Survivors(), move.survivors);
      if (std::string_view(move.check) == "click") {
        (*app_).GetRootView("root")->FireClick({3, 4}, 1, 0);
        EXPECT_THAT(TakeNotes(), ElementsAre("clicked c"));
      } else if (std::string_view(move.check) == "move") {
        app_.Eval("kept:Start()");
        EXPECT_TRUE(Testing::RunUntil([] { return TakeNotes() == std::vector<std::string>{"moved"}; }));
      }
      app_.Eval(
          "kept = nil; do local b = view:GetChild('b'); if b then view:DeleteChild(b) end end; for i = 1, 4 do "
          "collectgarbage() end");
      EXPECT_EQ(Survivors(), 0u);
      EXPECT_THAT(TakeNotes(), IsEmpty());
    }
  }
  EXPECT_THAT(TakeLog(), IsEmpty());
}

// A finaliser fetches a view again while its old userdata awaits its own, and gives the new one a function: the old
// one's finaliser leaves the new one's marks, so the view keeps that function in its tree and goes once out of it.
TEST_F(CollectionTest, AUserdataMadeWhileTheOldOneAwaitsItsFinaliserKeepsItsMarks) {
  app_.Eval(R"(do local c = UI.View(); c:SetID('c'); c:SetSize(10, 10); view:AddChild(c); watch(c) end
               setmetatable({}, {__gc = function()
                 again = view:GetChild('c')
                 again:AttachEvent('OnClick', function() note('click', again:GetID()) end)
               end})
               collectgarbage(); collectgarbage(); collectgarbage())");
  ASSERT_EQ(app_.Eval("return again ~= nil"), "true");
  (*app_).GetRootView("root")->FireClick({3, 4}, 1, 0);
  EXPECT_THAT(TakeNotes(), ElementsAre("click c"));
  app_.Eval("view:DeleteChild(again); again = nil; for i = 1, 4 do collectgarbage() end");
  EXPECT_EQ(Survivors(), 0u);
}

TEST_F(ObjectBindingsTest, ObjectMethodsNameAndListen) {
  app_.Describe(R"(<View id="root" size="50,50"/>)");
  EXPECT_EQ(app_.Eval("view:GetID(), view:IsType('View'), view:IsType('UIObject'), view:GetType()"),
            "root true false View");
  app_.Eval("view:SetID('renamed\\0tail')");
  EXPECT_EQ(app_.Eval("view:GetID()"), "renamed");

  app_.Eval("view:AttachEvent('OnClick', function(sender, x, y) note('clicked', sender == view, x, y) end)");
  (*app_).GetRootView("renamed")->FireClick({3, 4}, 1, 0);
  EXPECT_THAT(TakeNotes(), ElementsAre("clicked true 3 4"));
  app_.Eval("view:DetachEvent('OnClick')");
  (*app_).GetRootView("renamed")->FireClick({3, 4}, 1, 0);
  EXPECT_THAT(TakeNotes(), IsEmpty());

  EXPECT_THAT(app_.ErrorOf("view:AttachEvent('OnClick')"), HasSubstr("function expected"));
  EXPECT_THAT(app_.ErrorOf("view:SetID()"), HasSubstr("string expected"));
}

TEST_F(ObjectBindingsTest, GeometryIsClampedAndTruncated) {
  app_.Describe(R"(<View id="root" size="50,50"><View id="child" size="10,10"/></View>)");
  app_.Eval("child = view:GetNextObject()");
  const std::pair<const char*, const char*> cases[] = {
      {"child:SetPos(1.7, -2.2); return child:GetPos()", "1 -2"},
      {"child:SetSize(30, 20); return child:GetSize()", "30 20"},
      {"child:SetRect(1, 2, 11, 22); return child:GetRect()", "1 2 11 22"},
      {"child:SetPos(3e12, -3e12); return child:GetPos()", "2147483647 -2147483648"},
      {"child:SetAlpha(300); return child:GetAlpha()", "255"},
      {"child:SetAlpha(-5); return child:GetAlpha()", "0"},
      {"child:SetAnchors(0/0); return child:GetAnchors()", "0"},
      {"child:SetMargin(1, 2, 3, 4); return child:GetMargin()", "1 2 3 4"},
      {"child:SetVisible(0); return child:GetVisible()", "true"},
      {"child:SetEnable(); return child:GetEnable()", "false"},
      {"child:SetAutoSize(true); return child:GetAutoSize()", "true"},
      {"child:SetMetadataType('kind'); return child:GetMetadataType()", "kind"},
      {"return child:GetMetadata(), view:GetMetadata()", "nil nil"},
      {"return child:GetParent() == view, child:GetRoot() == view, view:GetParent()", "true true nil"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
}

TEST_F(ObjectBindingsTest, UnlockUpdateFlushesUnlessToldNotWithABoolean) {
  app_.Describe(R"(<View id="root" size="50,50"><View id="child" size="10,10"/></View>)");
  View& root = *(*app_).GetRootView("root");
  EXPECT_EQ(app_.Eval("return view:LockUpdate(), view:LockUpdate(), view:LockUpdate()"), "true true true");
  root.Invalidate({0, 0, 5, 5});
  // Each call answers nothing, however it unlocks.
  const std::pair<const char*, bool> unlocks[] = {{"false", true}, {"0", true}, {"", false}};
  for (const auto& [argument, still_locked] : unlocks) {
    EXPECT_EQ(app_.Eval("return select('#', view:UnlockUpdate(" + std::string(argument) + "))"), "0");
    EXPECT_EQ(root.IsUpdateLocked(), still_locked) << argument;
  }
  EXPECT_EQ(app_.Eval("child = view:GetNextObject(); return select('#', child:SetFocus(true)), child:IsFocused()"),
            "0 true");
}

TEST_F(ObjectBindingsTest, ReceiversAndArgumentsAreChecked) {
  app_.Describe(R"(<View id="root" size="50,50"/>)");
  const std::pair<const char*, const char*> cases[] = {
      {"view.GetPos({})", "UIObject expected, got table"},    {"view.GetID(nil)", "Object expected, got nil"},
      {"view:SetPos('a', 1)", "number expected, got string"}, {"DestroyRootView(1)", "View expected, got number"},
      {"CreateView()", "string expected, got no value"},
  };
  for (const auto& [code, expected] : cases) EXPECT_THAT(app_.ErrorOf(code), HasSubstr(expected)) << code;
}

TEST_F(ObjectBindingsTest, GlobalFunctionsActOnTheApplication) {
  // A view that is made comes back; one that cannot be made gives no result at all.
  EXPECT_EQ(app_.Eval("made = CreateView('box.xml'); return made:GetID(), select('#', CreateView('none.xml'))"),
            "box 0");
  TakeLog();  // The missing description is logged.
  EXPECT_EQ(app_.Eval("return GetRootView('box')"), "nil");

  EXPECT_EQ(app_.Eval("root = CreateRootView('box.xml'); return GetRootView('box') == root"), "true");
  EXPECT_EQ(app_.Eval("return DestroyRootView(root), GetRootView('box'), DestroyRootView(made)"), "true nil false");
  EXPECT_EQ(app_.Eval("return GetTemplate('nothing')"), "nil");
}

TEST_F(ObjectBindingsTest, TheApplicationComesFromTheStateNotFromTheGlobal) {
  app_.Eval("__APP = nil");
  EXPECT_EQ(app_.Eval("return CreateRootView('box.xml'):GetID()"), "box");
  app_.Eval("Exit()");
  EXPECT_EQ(app_.Eval("return GetRootView('box')"), "nil");
}

TEST_F(ObjectBindingsTest, AViewHasItsControllersMethodsHoweverItArrives) {
  app_.Eval("check = CreateRootView('check.xml')");
  // Fields that a script stores come first, then the controller's class, then the view's.
  EXPECT_EQ(app_.Eval("check.GetID = 1; return check.GetID, check.GetPos ~= nil"), "1 true");
}

}  // namespace
}  // namespace Kiv
