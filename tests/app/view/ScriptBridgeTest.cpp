/*
 * Follows events from C++ into Lua functions and back. A test compiles a chunk with Function(),
 * registers it on an object under an event name, raises the event natively and reads what the
 * script noted in the Lua global `heard`. A script gets back into C++ through native(), so a
 * handler can remove itself, raise its own event again or end the application while it is still
 * running.
 */
#include "app/animation/Timer.h"
#include "app/animation/UIObjectAnimation.h"
#include "app/view/Scene.h"
#include "script/LuaCaller.h"
#include "support/HostLog.h"
#include "support/MessageLoop.h"

namespace Kiv::Testing {
namespace {

// Scripts see no classes here, so every sender arrives as nil. They can call native(), which runs `native_`.
class ScriptBridgeTest : public SceneTest {
 protected:
  ScriptBridgeTest() {
    Function(R"(
      heard = {}
      function note(...)
        local words = {}
        for i = 1, select('#', ...) do words[i] = tostring((select(i, ...))) end
        heard[#heard + 1] = table.concat(words, ' ')
      end)");
    // Loading the chunk only compiles it. This call runs it, which defines `heard` and `note`.
    LuaCaller(function_).Call();
    app_->GetScriptEngine()->Run([&](lua_State* L) {
      // The closure keeps the address of `native_`, not a copy, so a test may assign it after
      // this. It must be set before a script calls native(), as calling an empty std::function
      // throws.
      lua_pushlightuserdata(L, &native_);
      const auto call = [](lua_State* thread) {
        (*static_cast<std::function<void()>*>(lua_touserdata(thread, lua_upvalueindex(1))))();
        return 0;
      };
      lua_pushcclosure(L, call, 1);
      lua_setglobal(L, "native");
    });
  }

  // Compiles `body` without running it; inside it, `...` stands for the arguments of the later
  // call. The result refers to `function_`, which the next call overwrites, so use it before
  // compiling another.
  const LuaRef& Function(const std::string& body) {
    app_->GetScriptEngine()->Run([&](lua_State* L) {
      // lua_error raises the message that luaL_loadstring left on the stack and does not return,
      // so a body with a syntax error never replaces `function_`.
      if (luaL_loadstring(L, body.c_str()) != LUA_OK) lua_error(L);
      function_ = LuaRef(L, -1);
    });
    return function_;
  }

  // Notes the event's name and its arguments after the sender.
  void Hear(Object& object, const std::string& name) {
    // For OnKeyDown with 65, 1 and 30 this notes "OnKeyDown 65 1 30". The name is pasted into Lua
    // source, so it must not contain a quote.
    object.AddEventListener(name, Function("note('" + name + "', select(2, ...))"));
  }

  std::string Heard() {
    // `note` looks up the global `heard` on each call, so putting a new table there is enough to
    // start afresh.
    const LuaCaller take(Function("local text = table.concat(heard, ', '); heard = {}; return text"));
    return take.CallForResult()->GetString();
  }

  LuaRef function_;
  std::function<void()> native_;
  View& view_ = AddView(*root_, {0, 0, 10, 10});
};

TEST_F(ScriptBridgeTest, EveryEventArrivesUnderItsNameWithItsArguments) {
  const struct {
    const char* name;
    // Appended directly to the name, hence the leading space; empty means that nothing follows the
    // sender.
    const char* arguments;
    void (*raise)(View&);
  } kCases[] = {
      {"OnClick", " 1 2 16 4",
       [](View& view) {
         view.FireClick({1, 2}, 16, 4);
       }},
      {"OnDblClick", " 1 2 16 4",
       [](View& view) {
         view.FireDblClick({1, 2}, 16, 4);
       }},
      {"OnMouseDown", " 1 2 16 4",
       [](View& view) {
         view.FireMouseDown({1, 2}, 16, 4);
       }},
      {"OnMouseUp", " 1 2 16 4",
       [](View& view) {
         view.FireMouseUp({1, 2}, 16, 4);
       }},
      {"OnMouseMove", " 1 2 4",
       [](View& view) {
         view.FireMouseMove({1, 2}, 4);
       }},
      {"OnMouseWheel", " 1 2 4 -3",
       [](View& view) {
         view.FireMouseWheel({1, 2}, 4, -3);
       }},
      {"OnMouseHover", "", [](View& view) { view.FireMouseHover(); }},
      {"OnMouseEnter", "", [](View& view) { view.FireMouseEnter(); }},
      {"OnMouseLeave", "", [](View& view) { view.FireMouseLeave(); }},
      {"OnKeyDown", " 65 1 30", [](View& view) { view.FireKeyDown(65, 1, 30); }},
      {"OnKeyUp", " 65 1 30", [](View& view) { view.FireKeyUp(65, 1, 30); }},
      {"OnMove", " 0 0 3 4",
       [](View& view) {
         // The old place comes before the new one, and OnResize orders its sizes the same way.
         view.SetPos({3, 4});
       }},
      {"OnResize", " 10 10 5 6",
       [](View& view) {
         view.SetSize({5, 6});
       }},
      {"OnFocusChanged", " true", [](View& view) { view.SetFocus(true); }},
      {"OnVisibleChanged", "", [](View& view) { view.SetVisible(false); }},
      {"OnEnabledChanged", "", [](View& view) { view.SetEnable(false); }},
      {"OnSelectedChanged", "", [](View& view) { view.SetSelected(true); }},
      {"OnSetValue", " text", [](View& view) { view.SetValue("text"); }},
      {"OnGetValue", " nil", [](View& view) { view.UIObject::GetValue(); }},
      {"OnCustomEvent", " OnClose true", [](View& view) { view.FireCustomEvent("OnClose", true); }},
  };
  for (const auto& [name, arguments, raise] : kCases) {
    // A fresh view for each case, since a setter raises nothing when the state is already what it
    // asks for.
    View& view = AddView(*root_, {0, 0, 10, 10});
    Hear(view, name);
    raise(view);
    EXPECT_EQ(Heard(), std::string(name) + arguments);
    root_->DeleteChild(&view);
  }
}

TEST_F(ScriptBridgeTest, TimersAndAnimationsHaveTheirOwnNames) {
  const auto animation = MakeRef<AlphaAnimation>();
  animation->SetApplication(app_.get());
  animation->SetFrames(1);
  Hear(*animation, "OnAnimation");
  animation->Start();
  ASSERT_TRUE(RunUntil([&] { return animation->IsFinished(); }));
  EXPECT_EQ(Heard(), "OnAnimation 1 0, OnAnimation 0 0, OnAnimation 2 0");

  const auto timer = MakeRef<Timer>();
  timer->SetInterval(1);
  Hear(*timer, "OnTimer");
  // A native listener on the same event stops the timer at its first tick, so the script hears
  // exactly one.
  On(timer->tick_event, [&] { timer->Stop(); });
  timer->Start();
  ASSERT_TRUE(RunUntil([&] { return !timer->IsRunning(); }));
  EXPECT_EQ(Heard(), "OnTimer");
}

TEST_F(ScriptBridgeTest, ANameHasOneFunctionUntilItIsRemoved) {
  const auto click = [&] { return view_.FireClick({}, 1, 0); };
  view_.AddEventListener("onclick", Function("note('wrong case')"));
  EXPECT_FALSE(click());

  view_.AddEventListener("OnClick", Function("note('first')"));
  // Replaces the first function rather than joining it, so "first" is never heard.
  view_.AddEventListener("OnClick", Function("note('second'); native()"));
  // Runs inside the handler: once the listener is removed, the nested click finds no function, yet
  // the outer one still counts as handled.
  native_ = [&] {
    view_.RemoveEventListener("OnClick");
    click();
  };
  EXPECT_TRUE(click());
  EXPECT_FALSE(click());

  view_.AddEventListener("OnClick", Function("note('third')"));
  click();
  EXPECT_EQ(Heard(), "second, third");
}

TEST_F(ScriptBridgeTest, ResultsBecomeValuesAndFailuresChangeNothing) {
  const struct {
    const char* body;
    KivData value, answer;
    // Counts both events, so a body that fails logs once for OnGetValue and once for
    // OnCustomEvent.
    size_t logged;
  } kCases[] = {
      {"return {a = 1}", Json(R"({"a": 1})"), Json(R"({"a": 1})"), 0},
      {"return false", false, false, 0},
      {"return", {}, "native", 0},
      {"error('broken')", "native", "native", 2},
      {"return {[true] = 1}", "native", "native", 2},
  };
  // These answers stand when the script fails or returns a table with a key that cannot be
  // converted. Returning nothing empties the value but leaves the custom event's answer alone.
  On(view_.get_value_event, [](UIObject*, KivData& out, const KivData&) { out = "native"; });
  On(view_.custom_event, [](UIObject*, std::string_view, const KivData&, KivData& out) { out = "native"; });
  for (const auto& [body, value, answer, logged] : kCases) {
    SCOPED_TRACE(body);
    view_.AddEventListener("OnGetValue", Function(body));
    view_.AddEventListener("OnCustomEvent", Function(body));
    EXPECT_EQ(view_.GetValue(), value);
    EXPECT_EQ(view_.FireCustomEvent("OnClose"), answer);
    EXPECT_EQ(TakeLog().size(), logged);
  }
}

TEST_F(ScriptBridgeTest, AHandlerThatRaisesItselfTwiceEnds) {
  // Two raises in each handler would double the calls at every level, so a depth limit alone would
  // still leave an exponential number. The single log entry shows that the first refusal ends it
  // all.
  view_.AddEventListener("OnMove", Function("native(); native()"));
  // The position must differ each time, because setting the same one raises no OnMove.
  native_ = [&] { view_.SetPos(view_.GetPos() + KivPoint{1, 0}); };
  native_();
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("nested too deeply")));
}

// The worst case for the stack: every handler starts another walk to the bottom of the deepest tree.
TEST_F(ScriptBridgeTest, AHandlerThatWalksTheDeepestTreeAgainEnds) {
  View* bottom = root_.get();
  for (int depth = 1; depth < View::kMaxDepth; ++depth) {
    bottom = &AddView(*bottom, {0, 0, 100, 100});
    // Anchored to all sides, each view follows its parent's size, so resizing the root reaches the
    // bottom.
    bottom->SetAnchors(Anchors::kAll);
  }
  bottom->AddEventListener("OnResize", Function("native()"));
  native_ = [&] { root_->SetSize({root_->GetSize().width + 1, 100}); };
  native_();
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("nested too deeply")));
}

TEST_F(ScriptBridgeTest, TheApplicationOutlastsTheHandlerThatEndsItAndItsViewsFallSilent) {
  const WeakPtr<Application> application = app_;
  // The second native() runs when the test's own reference is already gone, so a second "alive"
  // means that the application is still held while its handler runs.
  view_.AddEventListener("OnClick", Function("native(); native()"));
  native_ = [&] {
    app_ = nullptr;
    Note(application ? "alive" : "gone");
  };
  surface_.Click({5, 5});
  // Adds no note, as the application has ended by now.
  surface_.Click({5, 5});
  EXPECT_THAT(Take(), ElementsAre("alive", "alive"));
  EXPECT_EQ(view_.GetApplication(), nullptr);
}

}  // namespace
}  // namespace Kiv::Testing
