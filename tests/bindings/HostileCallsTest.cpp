#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "bindings/Hostile.h"
#include "script/ScriptState.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::HostileCalls;
using Testing::TakeLog;
using Testing::TestApp;

TEST(HostileCallsTest, EveryFunctionTakesWrongReceiversAndHostileArguments) {
  TestApp app(Testing::kHostilePackage);
  // Objects of another application, which ends half way through.
  TestApp other(Testing::kHostilePackage);
  View* const other_root = other.CreateRootView("form.xml");
  ASSERT_TRUE(other_root);
  size_t call_count = 0, error_count = 0, log_count = 0;
  std::set<std::string> names;
  const auto start = std::chrono::steady_clock::now();
  ScriptState::FromHandle(app.Engine())->Run([&](lua_State* L) {
    HostileCalls calls(L, {"note"});
    calls.AddForeign("a root view of another application", other_root);
    calls.AddForeign("a view of another application", other_root->GetUIObject("check"));
    calls.AddForeign("a template of another application", other->GetTemplate("row"));
    for (size_t target = 0; target < calls.TargetCount(); ++target) {
      if (target == calls.TargetCount() / 2) other.End();
      names.insert(calls.TargetName(target));
      calls.Renew();
      for (const HostileCalls::Call& call : calls.Plan(target)) {
        const Testing::HostileOutcome outcome = calls.Make(call);
        ++call_count;
        error_count += outcome.status != LUA_OK;
        EXPECT_TRUE(outcome.Acceptable()) << calls.Describe(call) << outcome.Explain();
      }
      // A binding may log what it refuses or writes, and a handler of the walk's may raise where a binding calls it.
      log_count += TakeLog().size();
    }
  });
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu functions, %zu calls, %zu lines logged in %.1f s\n", names.size(), call_count, log_count, seconds);

  // Most values are wrong for most functions, but the arguments that a function accepts are found too.
  EXPECT_GT(error_count, call_count / 4);
  EXPECT_LT(error_count, call_count * 3 / 4);
  // The finding is generic; these stand for each place that it looks in.
  for (const char* name : {"Exit", "UI.View", "Animation.AlphaAnimation", "Platform.GetVersion", "CheckBox:GetChecked",
                           "ListView:AddItem", "View:__index", "Canvas:Arc", "System.Input.MouseEvent", "Storage.Save",
                           "Net.HttpRequest", "HttpRequest:Get", "Notification.Notify"}) {
    EXPECT_TRUE(names.contains(name)) << name;
  }
  // These come with the first object of a class, in every class; they are walked under the first name found.
  for (const char* method : {":__gc", ":__newindex", ":GetType"}) {
    EXPECT_TRUE(std::ranges::any_of(names, [&](const std::string& name) { return name.ends_with(method); })) << method;
  }
}

}  // namespace
}  // namespace Kiv
