/*
 * Checks the module that a host gets with a view: objects it registers become globals of the
 * scripts, and an event table lets it call script functions. The fixture passes itself as `user`,
 * and the static callbacks find it again through Self. Its action_ serves first as the work done
 * while the module is created, and later as what the method Act does, so a test can tear things
 * down in the middle of a script's call. Raise goes the other way, from the host into the event
 * table.
 */
#include <kiv/view_manager.h>

#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TakeLog;

// A host whose objects have the methods Sum, which adds the numbers among its arguments, and Act.
class HostModuleTest : public testing::Test {
 protected:
  // The view ends in the destructor's body, while the members that its callbacks may still use are
  // alive.
  ~HostModuleTest() override { End(); }

  // Starts the application, and calls `prepare` before its module is loaded.
  void Start(std::function<void()> prepare) {
    // Stored before kivCreateView, which calls onCreated before it returns. `prepare` can thus use
    // module_, set just ahead of it, but not view_, which is assigned only afterwards.
    action_ = std::move(prepare);
    const ModuleLifeCallbacks callbacks = {
        .onCreated =
            [](void* user, KivHostModule* module, const char*) {
              Self(user).module_ = module;
              Self(user).action_();
            },
        .user = this,
    };
    view_ = kivCreateView(package_.Path().c_str(), "main.xml", nullptr, nullptr, nullptr, callbacks, {});
  }
  void StartWithHostAndEvents() {
    Start([&] {
      kivModuleCallbackRegisterWithTypeName(module_, "Host", Object());
      kivModuleRegisterEvent(module_, "Events");
    });
  }
  // view_ is cleared before the call, so a second End, such as the destructor's after a test has
  // ended the view, passes null and not the old handle.
  void End() { kivDestroyView(std::exchange(view_, nullptr)); }

  std::string Eval(std::string_view code) const { return Testing::Eval(kivGetViewScriptEngine(view_), code); }

  // The number that the event's function makes of 20.
  std::optional<double> Raise(const char* event) const {
    // The functions are part of a RuntimeHost, whose L each of them needs. The pointer is null
    // before the module is loaded and after all is unregistered, so Raise works only in between.
    const auto& host = *reinterpret_cast<const RuntimeHost*>(kivModuleGetHostFuncs(module_));
    RuntimeValue key{KIV_VALUE_STRING};
    host.funcs.CreateString(event, &key.as.string, host.L);
    const RuntimeValue argument{.type = KIV_VALUE_INTEGER, .as = {.integer = 20}};
    RuntimeValue result{};
    const int succeeded = kivModuleInvokeEvent(module_, &key, &argument, 1, &result);
    // The key belongs to the caller and is released whether or not the event succeeded.
    host.funcs.ReleaseString(key.as.string, host.L);
    // The type of the result is not looked at, so an event function raised here has to return a
    // number.
    return succeeded ? std::optional(result.as.number) : std::nullopt;
  }

  HostObjectCallbacks Object() {
    return {
        .getTypeName = [](void*) { return "Shell"; },
        .hasMethod = [](void*, const char* name) -> int { return name == kSum || name == kAct; },
        .invoke = Invoke,
        .user = this,
    };
  }

  // The script takes the name "taken" and copies Host into `early`. That `early` stays nil shows
  // that scripts run before the module's objects become globals.
  const Testing::Package package_{{{"main.lua", "taken, early = 'mine', Host"}, {"main.xml", "<View/>"}}};
  KivViewHandle* view_ = nullptr;
  KivHostModule* module_ = nullptr;
  std::function<void()> action_;

 private:
  // A string_view makes `name == kSum` compare the text and not the pointers.
  static constexpr std::string_view kSum = "Sum";
  static constexpr std::string_view kAct = "Act";

  static HostModuleTest& Self(void* user) { return *static_cast<HostModuleTest*>(user); }

  static int Invoke(void* user, const char* name, const RuntimeValue* args, int argc, RuntimeValue* result,
                    const HostFuncs* host) {
    EXPECT_EQ(host, kivModuleGetHostFuncs(Self(user).module_));
    // The action may unregister this object or end the view, yet `args` and `result` are still
    // used below and have to outlive it.
    if (name == kAct) Self(user).action_();
    *result = {.type = KIV_VALUE_NUMBER, .as = {.number = 0}};
    for (const RuntimeValue& argument : std::span(args, argc)) {
      // Whole numbers of a script arrive with this type too: Host.Sum(1, 2) adds 1.0 and 2.0,
      // which Lua prints as 3.0.
      if (argument.type == KIV_VALUE_NUMBER) result->as.number += argument.as.number;
    }
    return 1;
  }
};

TEST_F(HostModuleTest, ObjectsBecomeGlobalsWhenTheModuleIsLoadedOrAtOnceAfterThat) {
  Start([&] {
    EXPECT_EQ(kivModuleGetHostFuncs(module_), nullptr);
    EXPECT_EQ(kivModuleCallbackRegisterWithTypeName(module_, "Host", Object()), 1);
    EXPECT_EQ(kivModuleCallbackRegister(module_, {}), 1);
    // Registering succeeds even for a name that a script will take. The clash shows only in the
    // log, once the module is loaded, and the script keeps its value.
    EXPECT_EQ(kivModuleCallbackRegisterWithTypeName(module_, "taken", Object()), 1);
  });
  EXPECT_THAT(TakeLog(), ElementsAre("taken already registered."));
  EXPECT_EQ(Eval("early, Shell, taken, Host.Sum(1, 2), Host:Sum(4)"), "nil nil mine 3.0 4.0");

  kivModuleCallbackRegister(module_, Object());
  // Shell() gives no value at all, so only three results are printed. The two unknown keys and the
  // call leave one log line each.
  EXPECT_EQ(Eval("Shell.Sum(5), Shell.Other, Shell[1], Shell()"), "5.0 nil nil");
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("hasMethod return false"), HasSubstr("hasMethod return false"),
                                     "userdata 'Shell' can not be call."));
  End();
  EXPECT_THAT(TakeLog(), ElementsAre("taken not registered."));
}

TEST_F(HostModuleTest, TheHostCallsWhatScriptsPutInTheEventTable) {
  StartWithHostAndEvents();
  Eval("function Events.Double(x) return x * 2 end function Events.Fail() error('no', 0) end");
  EXPECT_EQ(Raise("Double"), 40);
  EXPECT_EQ(Raise("Fail"), std::nullopt);
  EXPECT_THAT(TakeLog(), Contains(HasSubstr("no")));
}

// The event that ends the application runs to its end, and then the host calls its scripts no more.
TEST_F(HostModuleTest, TheEventTableOfAnEndedApplicationIsNotCalled) {
  // Exit does not cut the function short: Quit still returns 20 + 1 = 21. The later Double is
  // refused without a log line.
  StartWithHostAndEvents();
  Eval("function Events.Double(x) return x * 2 end function Events.Quit(x) Exit() return x + 1 end");
  EXPECT_EQ(Raise("Quit"), 21);
  EXPECT_EQ(Raise("Double"), std::nullopt);
  EXPECT_THAT(TakeLog(), IsEmpty());
}

// Unlike an object, an event table registered after loading makes no global, although the call
// returns 1.
TEST_F(HostModuleTest, AnEventTableNamedAfterLoadingIsNotMade) {
  Start([] {});
  EXPECT_EQ(kivModuleRegisterEvent(module_, "Events"), 1);
  EXPECT_EQ(Eval("Events"), "nil");
  EXPECT_EQ(Raise("Any"), std::nullopt);
}

TEST_F(HostModuleTest, AnObjectThatAScriptKeepsFailsOnceItIsUnregistered) {
  StartWithHostAndEvents();
  // The collection runs while Leave is still active, so what the unregistering let go is collected
  // beneath a running event.
  Eval("kept, sum = Host, Host.Sum function Events.Leave() Host.Act() collectgarbage() return 1 end");
  action_ = [&] { kivModuleCallbackUnregisteAll(module_); };
  EXPECT_EQ(Raise("Leave"), 1);
  EXPECT_EQ(kivModuleGetHostFuncs(module_), nullptr);

  // The parentheses around sum(1) turn its missing result into one nil. With kept() giving
  // nothing, four values are left.
  EXPECT_EQ(Eval("Host, Events, kept.Sum, (sum(1)), kept()"), "nil nil nil nil");
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("hasMethod return false"), HasSubstr("invoke return false"),
                                     "userdata 'Host' can not be call."));
}

TEST_F(HostModuleTest, AMethodMayEndTheApplication) {
  StartWithHostAndEvents();
  const WeakPtr<Application> application = FromHandle(kivGetViewHandle(view_))->GetApplication();
  // `sum` is fetched before Act ends the view. Calling it afterwards gives nothing, so `or 7`
  // supplies the result and proves that the function ran on to its end.
  Eval("function Events.Quit() local sum = Host.Sum Host.Act() collectgarbage() return sum(1) or 7 end");
  action_ = [&] { End(); };
  EXPECT_EQ(Raise("Quit"), 7);
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("invoke return false")));
  EXPECT_FALSE(application);
}

TEST_F(HostModuleTest, ANullModuleFails) {
  kivModuleCallbackUnregisteAll(nullptr);
  EXPECT_FALSE(kivModuleCallbackRegister(nullptr, Object()) || kivModuleGetHostFuncs(nullptr) ||
               kivModuleRegisterEvent(nullptr, "Events") ||
               kivModuleInvokeEvent(nullptr, nullptr, nullptr, 0, nullptr));
}

}  // namespace
}  // namespace Kiv
