// The module of docs/modules.md, which CMake takes from it, in a package that the launcher starts.
#include <kiv/http.h>
#include <kiv/launcher.h>
#include <kiv/view_manager.h>

#include <fstream>
#include <sstream>

#include "support/HostLog.h"
#include "support/TempDir.h"
#include "support/Test.h"

extern "C" void add_geo(KivApplication* app);

namespace Kiv {
namespace {

TEST(ModuleTest, TheModuleOfTheDocumentsGivesScriptsItsObjectFromTheStart) {
  const Testing::TempDir package({
      {"app.xml", R"(<Application id="geo"><Script value="main.lua"/></Application>)"},
      {"main.lua", R"(
        Console.Log(string.format("%.1f %.1f", Geo.Distance(0, 0, 3, 4), Geo:Distance(1, 1, 4, 5)))
        Console.Log(select("#", Geo.Distance(1, 2)) .. " " .. tostring(Geo.Area))
        Geo.Distance = nil
        Console.Log(type(Geo.Distance))
      )"},
  });
  const Testing::TempDir storage;
  const std::string line = "app=\"" + package.Path() + "\" storage=\"" + storage.Path() + '"';
  KivApplication* app = kivStartApp(line.c_str(), add_geo);
  ASSERT_NE(app, nullptr);
  // A call that the module refuses gives nothing, a key that is no property is a field of the script's, and a method
  // cannot be replaced.
  EXPECT_THAT(Testing::TakeLog(),
              ElementsAre("5.0 5.0", "LuaUserObj.Caller:rtclass->invoke return false.", "0 nil",
                          "userdata 'Geo' already exist 'Distance' method, can not be set.", "function"));
  kivEndApp(app);
  kivHTTPShutdown();
}

// The event table of docs/modules.md, which its script fills once the module is there.
TEST(ModuleTest, TheScriptOfTheDocumentsFillsTheHostsEventTable) {
  std::ifstream file("readme/docs/events.lua", std::ios::binary);
  std::ostringstream script;
  script << file.rdbuf();
  const Testing::TempDir package({
      {"app.xml", R"(<Application id="events"><Script value="events.lua"/>
                       <Event><OnCreateView value="OnCreateView"/></Event></Application>)"},
      {"events.lua", script.str()},
      {"main.xml", R"(<View id="main"/>)"},
  });
  static KivHostModule* module = nullptr;
  const ModuleLifeCallbacks callbacks = {
      .onCreated = [](void*, KivHostModule* created,
                      const char*) { kivModuleRegisterEvent(module = created, "HostEvents"); },
  };
  KivViewHandle* const view =
      kivCreateView(package.Path().c_str(), "main.xml", nullptr, nullptr, nullptr, callbacks, {});
  ASSERT_NE(view, nullptr);

  const auto& host = *reinterpret_cast<const RuntimeHost*>(kivModuleGetHostFuncs(module));
  RuntimeValue key{KIV_VALUE_STRING}, argument{KIV_VALUE_STRING}, result{};
  host.funcs.CreateString("Refresh", &key.as.string, host.L);
  host.funcs.CreateString("all", &argument.as.string, host.L);
  ASSERT_EQ(kivModuleInvokeEvent(module, &key, &argument, 1, &result), 1);
  ASSERT_EQ(result.type, KIV_VALUE_STRING);
  const char* text = nullptr;
  host.funcs.GetStringUtf8(result.as.string, &text, host.L);
  EXPECT_STREQ(text, "main refreshed all");
  for (const RuntimeValue* value : {&key, &argument, &result}) host.funcs.ReleaseString(value->as.string, host.L);
  kivDestroyView(view);

  // A table that a script of app.xml assigns to the name keeps it, as the document warns.
  package.Write("events.lua", "function OnCreateView() end HostEvents = {Refresh = function() return 'never' end}");
  KivViewHandle* const early =
      kivCreateView(package.Path().c_str(), "main.xml", nullptr, nullptr, nullptr, callbacks, {});
  ASSERT_NE(early, nullptr);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("HostEvents already registered."));
  const auto& early_host = *reinterpret_cast<const RuntimeHost*>(kivModuleGetHostFuncs(module));
  early_host.funcs.CreateString("Refresh", &key.as.string, early_host.L);
  EXPECT_EQ(kivModuleInvokeEvent(module, &key, nullptr, 0, &result), 0);
  early_host.funcs.ReleaseString(key.as.string, early_host.L);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("LuaTable.Invoke:call a 'nil'."));
  kivDestroyView(early);
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("HostEvents not registered."));
}

}  // namespace
}  // namespace Kiv
