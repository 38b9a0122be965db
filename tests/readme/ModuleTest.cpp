// The module of docs/modules.md, which CMake takes from it, in a package that the launcher starts.
#include <kiv/http.h>
#include <kiv/launcher.h>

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

}  // namespace
}  // namespace Kiv
