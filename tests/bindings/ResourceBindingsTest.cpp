#include <string>
#include <utility>
#include <vector>

#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TakeNotes;
using Testing::TestApp;

const Testing::Files kPackage = {
    {"app.xml", R"(<Application id="test"><Script value="main.lua"/>
                     <Resource type="template"><Template id="row" size="10,10"><Texture id="back" color="ff0000ff"/></Template>
                     </Resource></Application>)"},
    {"main.lua", ""},
};

class ResourceBindingsTest : public testing::Test {
 protected:
  TestApp app_{kPackage};
};

TEST_F(ResourceBindingsTest, TemplatesMakeNamedViews) {
  EXPECT_EQ(app_.Eval("made = GetTemplate('row'):CreateView('first'); return made:GetID(), made:GetParent()"),
            "first nil");
  EXPECT_EQ(app_.Eval("return GetTemplate('row'):GetType(), GetTemplate('row'):GetID()"), "Template row");
}

TEST_F(ResourceBindingsTest, TextureValuesAreNamesOrColours) {
  // The view is held, so that its texture keeps an owner that loads what it is given.
  app_.Eval("row = GetTemplate('row'):CreateView('row') texture = row:GetTexture('back')");
  const std::pair<const char*, const char*> cases[] = {
      {"texture:SetValue('123'); return texture:GetValue()", "123"},
      {"texture:SetVisible(false); return texture:GetVisible()", "false"},
      {"return texture:IsType('Texture'), texture:GetID()", "true back"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app_.Eval(code), expected) << code;
  EXPECT_THAT(Testing::TakeLog(), ElementsAre(R"(Cannot open "123".)"));
  EXPECT_THAT(app_.ErrorOf("texture:SetValue({})"), HasSubstr("number expected, got table"));
}

TEST_F(ResourceBindingsTest, TimersTickIntoTheirListener) {
  app_.Eval(R"(timer = Timer(); timer:SetInterval(20)
               timer:AttachEvent('OnTimer', function() note('tick') end)
               timer:Start())");
  ASSERT_TRUE(Testing::RunUntil([] { return !TakeNotes().empty(); }));
  EXPECT_EQ(app_.Eval("return select('#', timer:Stop())"), "0");
  Testing::RunFor(std::chrono::milliseconds(60));
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

// A started timer is at work: it ticks until it is stopped, held or not, and then goes like any other object.
TEST_F(ResourceBindingsTest, ATimerTicksUntilStoppedWhetherAScriptHoldsItOrNot) {
  app_.Eval(R"(local t = Timer(); t:SetInterval(20)
               local ticks = 0
               t:AttachEvent('OnTimer', function(timer)
                 ticks = ticks + 1; note('tick', ticks)
                 if ticks == 3 then timer:Stop(); collectgarbage(); collectgarbage() end
               end)
               t:Start(); t = nil; collectgarbage(); collectgarbage())");
  std::vector<std::string> notes;
  ASSERT_TRUE(Testing::RunUntil([&] {
    for (std::string& note : TakeNotes()) notes.push_back(std::move(note));
    return notes.size() >= 3;
  }));
  Testing::RunFor(std::chrono::milliseconds(100));
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_THAT(notes, ElementsAre("tick 1", "tick 2", "tick 3"));
}

TEST_F(ResourceBindingsTest, AnimationsMoveWhatTheyAreBoundTo) {
  app_.Describe(R"(<View size="50,50"><View id="moved" size="10,10"/></View>)");
  app_.Eval(R"(moved = view:GetChild('moved')
               local a = Animation.PosAnimation(); a:SetFrames(3); a:SetStart(0, 0); a:SetEnd(30, 40)
               a:AttachEvent('OnAnimation', function(_, state) if state == 2 then note('ended') end end)
               -- An animation reports through "OnAnimation" alone.
               a:AttachEvent('OnComplete', function() note('completed') end)
               a:Bind(moved); a:Start())");
  std::vector<std::string> notes;
  const auto heard = [&] {
    for (std::string& note : TakeNotes()) notes.push_back(std::move(note));
    return !notes.empty();
  };
  ASSERT_TRUE(Testing::RunUntil(heard));
  Testing::RunFor(std::chrono::milliseconds(50));
  heard();
  EXPECT_THAT(notes, ElementsAre("ended"));
  EXPECT_EQ(app_.Eval("return moved:GetPos()"), "30 40");

  EXPECT_EQ(app_.Eval("return Animation.AlphaAnimation():GetType(), Animation.PosAnimation():IsType('Animation')"),
            "AlphaAnimation false");
  EXPECT_EQ(app_.Eval("return select('#', Animation.RectAnimation():Bind(view))"), "0");
  EXPECT_THAT(app_.ErrorOf("Animation.SizeAnimation():Bind(Animation.PosAnimation())"),
              HasSubstr("UIObject expected, got userdata"));
  EXPECT_THAT(app_.ErrorOf("Animation.AlphaAnimation().SetStart(Animation.PosAnimation(), 1)"),
              HasSubstr("AlphaAnimation expected, got userdata"));
}

TEST_F(ResourceBindingsTest, MinusOneRepeatsForEver) {
  app_.Describe(R"(<View size="50,50"/>)");
  app_.Eval(R"(local a = Animation.AlphaAnimation(); a:SetFrames(1); a:SetRepeats(-1); a:Bind(view)
               a:AttachEvent('OnAnimation', function(_, state) note(state) end)
               a:Start(); forever = a)");
  Testing::RunFor(std::chrono::milliseconds(100));
  EXPECT_THAT(TakeNotes(), testing::AllOf(Contains("0"), Not(Contains("2"))));
}

}  // namespace
}  // namespace Kiv
