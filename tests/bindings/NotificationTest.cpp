#include <kiv/script_tables.h>

#include <array>
#include <lua.hpp>
#include <memory>

#include "bindings/NotificationCenter.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TakeLog;
using Testing::TakeNotes;
using Testing::TestApp;

// An application of that ID, whose listeners tell who they are.
Testing::Files Named(const std::string& id) {
  return {{"app.xml", "<Application id=\"" + id + "\"><Script value=\"main.lua\"/></Application>"},
          {"main.lua", "who = '" + id + "'"}};
}

class NotificationTest : public testing::Test {
 protected:
  NotificationTest() {
    for (TestApp* app : {&a_, &b_}) {
      app->Eval("function hear(event, data) note(who, event, type(data) == 'table' and data.x or data) end");
    }
  }

  TestApp a_{Named("a")};
  TestApp b_{Named("b")};
};

TEST_F(NotificationTest, ATargetHearsInItsOwnState) {
  a_.Eval("Notification.Listen('E', function(event, data) note(who, event, data.x, data[1], data[2].y) end)");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', {7, {y = 'deep'}, x = 'é'})"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a E é 7 deep"));

  // Nobody listens for that event, or that application.
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'F', 1), Notification.Notify('c', 'E', 1)"), "false false");
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST_F(NotificationTest, NilNamesAreEmptyAndOtherArgumentsAreChecked) {
  a_.Eval("Notification.Listen(nil, hear)");
  // An empty target is every application, and an absent value is nil.
  EXPECT_EQ(b_.Eval("return Notification.Notify(nil, nil)"), "true");
  EXPECT_EQ(b_.Eval("return Notification.Notify('', '', 5)"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a  nil", "a  5"));

  const std::pair<const char*, const char*> cases[] = {
      {"Notification.Listen('E')", "function expected, got no value"},
      {"Notification.Listen({}, hear)", "string expected, got table"},
      {"Notification.Unlisten()", "string expected, got no value"},
      {"Notification.Notify('a', 'E', print)", "value or table expected, got function"},
  };
  for (const auto& [code, expected] : cases) EXPECT_THAT(a_.ErrorOf(code), HasSubstr(expected)) << code;
}

TEST_F(NotificationTest, ABroadcastReachesEveryApplicationWithAnId) {
  TestApp unnamed(Named(""));
  unnamed.Eval("function hear() note('unnamed') end; Notification.Listen('E', hear)");
  a_.Eval("Notification.Listen('E', hear); Notification.Listen('E', hear)");
  b_.Eval("Notification.Listen('E', hear); Notification.Listen('Other', hear)");

  EXPECT_EQ(unnamed.Eval("return Notification.Notify(nil, 'E', {x = 1})"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a E 1", "a E 1", "b E 1"));
  // An application without an ID gives up only its own listeners.
  unnamed.Eval("Notification.Unlisten('E')");
  EXPECT_EQ(unnamed.Eval("return Notification.Notify(nil, 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a E nil", "a E nil", "b E nil"));
}

TEST_F(NotificationTest, UnlisteningDuringDeliveryStartsOverWithTheListenersAsTheyAreNow) {
  a_.Eval(R"(
    function first(event) note('first'); Notification.Unlisten(event); Notification.Listen(event, third) end
    function second() note('second') end
    function third() note('third') end
    Notification.Listen('E', first); Notification.Listen('E', second))");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("first", "third"));
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("third"));

  // Another application of the same ID goes on hearing the list it was given.
  TestApp twin(Named("a"));
  a_.Eval("Notification.Unlisten('E'); Notification.Listen('E', first)");
  twin.Eval("Notification.Listen('E', function() note('twin') end)");
  a_.Eval("Notification.Listen('E', second)");
  twin.Eval("Notification.Listen('E', function() note('twin again') end)");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("first", "twin", "third", "twin again"));
  twin.End();

  // Without any event, the application hears nothing more.
  a_.Eval("Notification.Listen('F', hear); Notification.Unlisten(nil)");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E'), Notification.Notify('a', 'F')"), "false false");
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST_F(NotificationTest, AFailingListenerIsLoggedAndTheOthersStillHear) {
  a_.Eval("Notification.Listen('E', function() error('broken') end); Notification.Listen('E', hear)");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', 2)"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a E 2"));
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("broken")));
}

TEST_F(NotificationTest, NestingStopsAfterSixtyFourLevels) {
  a_.Eval(R"(depth = 0
    Notification.Listen('E', function(event, n) depth = n; Notification.Notify('a', event, n + 1) end))");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', 1)"), "true");
  EXPECT_EQ(a_.Eval("return depth"), "64");
  EXPECT_THAT(TakeLog(), ElementsAre("Notification.Notify:nested deeper than 64, stopped at \"E\""));

  // The event's name stays within the one line, and the line stays short.
  a_.Eval(R"(Notification.Listen('F\nforged' .. ('f'):rep(300),
    function(event, n) Notification.Notify('a', event, n + 1) end))");
  EXPECT_EQ(b_.Eval(R"(return Notification.Notify('a', 'F\nforged' .. ('f'):rep(300), 1))"), "true");
  EXPECT_THAT(TakeLog(), ElementsAre("Notification.Notify:nested deeper than 64, stopped at \"F\\x0aforged" +
                                     std::string(245, 'f') + "...\""));
}

TEST_F(NotificationTest, ListenersGoWithTheirStateAndNoOthers) {
  auto twin = std::make_unique<TestApp>(Named("a"));
  twin->Eval("function hear() note('twin') end; Notification.Listen('E', hear)");
  a_.Eval("Notification.Listen('E', hear)");
  twin.reset();
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', 3)"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a E 3"));

  // An application that ends while it is being notified hears nothing after that.
  a_.Define("endApplication", [this] { a_.End(); });
  a_.Eval("Notification.Listen('E', function() endApplication() end); Notification.Listen('E', hear)");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', 4)"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("a E 4"));
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', 5)"), "false");

  // Nor does one that has exited and still lives, whose functions are no longer called: nobody heard.
  b_.Eval("Notification.Listen('E', hear); Exit()");
  const TestApp c(Named("c"));
  EXPECT_EQ(c.Eval("return Notification.Notify('b', 'E', 6), Notification.Notify('', 'E', 6)"), "false false");
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

// Applications that share an ID, an empty one or one too long for a host's buffer among them, give up only their
// own listeners; a long ID is whole, so it can be notified.
TEST_F(NotificationTest, ApplicationsThatShareAnIdKeepTheirListenersApart) {
  const NotificationCenter& centre = NotificationCenter::GetInstance();
  const size_t before = centre.GetSize().listeners;
  TestApp unnamed(Named(""));
  TestApp other_unnamed(Named(""));
  for (const TestApp* app : {&unnamed, &other_unnamed}) app->Eval("Notification.Listen('E', function() end)");
  unnamed.Eval("Notification.Unlisten('E')");
  EXPECT_EQ(centre.GetSize().listeners, before + 1);
  other_unnamed.Eval("Notification.Unlisten(nil)");
  EXPECT_EQ(centre.GetSize().listeners, before);

  const std::string long_id(300, 'l');
  TestApp first(Named(long_id));
  TestApp second(Named(long_id));
  TestApp other_long(Named(std::string(256, 'o')));
  for (const TestApp* app : {&first, &second, &other_long}) {
    app->Eval("Notification.Listen('E', function(event) note(#who, event) end)");
  }
  EXPECT_EQ(b_.Eval("return Notification.Notify('" + long_id + "', 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("300 E", "300 E"));
  first.Eval("Notification.Unlisten('E')");
  EXPECT_EQ(b_.Eval("return Notification.Notify('" + long_id + "', 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("300 E"));
  EXPECT_EQ(b_.Eval("return Notification.Notify(nil, 'E')"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("300 E", "256 E"));

  // A twin of a named application, as two packages of one ID under the view manager are.
  TestApp twin(Named("a"));
  twin.Eval("Notification.Listen('E', function() note('twin') end)");
  a_.Eval("Notification.Listen('E', hear); Notification.Unlisten('E')");
  EXPECT_EQ(b_.Eval("return Notification.Notify('a', 'E', 1)"), "true");
  EXPECT_THAT(TakeNotes(), ElementsAre("twin"));
}

// A script that listens under a new name for each request, and unlistens when it is answered, must not grow the
// centre, also when that happens during a delivery.
TEST_F(NotificationTest, AnEventThatNobodyListensForLeavesNothingBehind) {
  const NotificationCenter& centre = NotificationCenter::GetInstance();
  const NotificationCenter::Size before = centre.GetSize();
  a_.Eval(R"(for i = 1, 100 do
               Notification.Listen('request ' .. i, hear); Notification.Unlisten('request ' .. i)
               Notification.Listen('other ' .. i, hear)
             end
             Notification.Unlisten(nil))");
  EXPECT_EQ(centre.GetSize(), before);

  // Listeners that unlisten themselves, another event and, in another application, the event being delivered.
  a_.Eval(R"(Notification.Listen('F', hear)
             Notification.Listen('E', function(event)
               Notification.Unlisten(event); Notification.Unlisten('F'); Notification.Notify('b', 'stop')
             end)
             Notification.Listen('E', hear))");
  b_.Eval(R"(Notification.Listen('E', hear)
             Notification.Listen('stop', function(event)
               Notification.Unlisten('E'); Notification.Unlisten(event)
             end))");
  EXPECT_EQ(b_.Eval("return Notification.Notify(nil, 'E', 1)"), "true");
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_EQ(centre.GetSize(), before);
  EXPECT_EQ(b_.Eval("return Notification.Notify(nil, 'E', 1)"), "false");
}

// Listeners that listen, unlisten and notify at random inside each other's deliveries, in applications that share IDs,
// leave nothing behind once their applications have unlistened.
TEST(NotificationMixTest, AnyMixOfListeningDuringDeliveriesLeavesNothingBehind) {
  const NotificationCenter::Size before = NotificationCenter::GetInstance().GetSize();
  const TestApp first(Named("x")), second(Named("x")), unnamed(Named("")), other(Named("y"));
  const std::array apps = {&first, &second, &unnamed, &other};
  for (size_t i = 0; i < apps.size(); ++i) {
    apps[i]->Eval("math.randomseed(" + std::to_string(i + 1) + R"()
      names = {'E', 'F', 'G', ''}
      ids = {'x', 'y', ''}
      function pick(t) return t[math.random(#t)] end
      function act(event, depth)
        depth = (depth or 0) + 1
        if depth > 6 then return end
        local choice = math.random(6)
        if choice == 1 then Notification.Listen(pick(names), act)
        elseif choice == 2 then Notification.Unlisten(pick(names))
        elseif choice == 3 then Notification.Unlisten(nil)
        elseif choice == 4 then Notification.Notify(pick(ids), pick(names), depth)
        elseif choice == 5 then Notification.Listen('R' .. math.random(1000), act); Notification.Unlisten(event)
        else Notification.Notify(nil, event, depth) end
      end)");
  }
  for (int round = 0; round < 1000; ++round) {
    apps[round % apps.size()]->Eval(
        "for i = 1, 3 do Notification.Listen(pick(names), act) end; Notification.Notify(pick(ids), pick(names), 0)");
  }
  for (const TestApp* app : apps) app->Eval("Notification.Unlisten(nil)");
  EXPECT_EQ(NotificationCenter::GetInstance().GetSize(), before);
}

TEST(ScriptTables, AHostsOwnStateGetsTheTablesWithTheEmptyId) {
  const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
  lua_State* const L = state.get();
  kivInitSystem(nullptr);
  kivInitSystem(L);
  ASSERT_EQ(luaL_dostring(L, "return System.GetOS(), Notification.Notify(nil, 'E'), Console.Log ~= nil"), LUA_OK);
  EXPECT_STREQ(lua_tostring(L, 1), "Windows");
  EXPECT_FALSE(lua_toboolean(L, 2));
  EXPECT_TRUE(lua_toboolean(L, 3));
  // It listens under the empty ID, as an application without an ID does, which no notification is sent to.
  const NotificationCenter::Size before = NotificationCenter::GetInstance().GetSize();
  ASSERT_EQ(luaL_dostring(L, "return Notification.Listen('E', function() end)"), LUA_OK);
  EXPECT_TRUE(lua_toboolean(L, -1));
  EXPECT_EQ(NotificationCenter::GetInstance().GetSize().listeners, before.listeners + 1);
  ASSERT_EQ(luaL_dostring(L, "return Notification.Unlisten('E')"), LUA_OK);
  EXPECT_EQ(NotificationCenter::GetInstance().GetSize(), before);
}

}  // namespace
}  // namespace Kiv
