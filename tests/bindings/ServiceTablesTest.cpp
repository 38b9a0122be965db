#include <kiv/script_tables.h>
#include <kiv/storage.h>

#include <lua.hpp>
#include <memory>
#include <utility>

#include "Numbers.h"
#include "net/storage/DefaultDBStub.h"
#include "script/ScriptState.h"
#include "support/Package.h"
#include "support/Script.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::TestApp;

TEST(NetTableTest, UrlsAreEncodedAndDecoded) {
  TestApp app;
  const std::pair<const char*, const char*> cases[] = {
      {"Net.UrlEncode('a b+c~d/é')", "a%20b%2Bc~d%2F%C3%A9"},
      {"Net.UrlEncode('')", ""},
      {"Net.UrlDecode('a%20b+c%2b%C3%A9')", "a b+c+é"},
      {"Net.UrlDecode('100%'), Net.UrlDecode('%4'), Net.UrlDecode('%zz')", "100% %4 %zz"},
      {"#Net.UrlDecode('ab%00cd')", "2"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(app.Eval("return " + std::string(code)), expected) << code;
}

TEST(StorageTableTest, EachApplicationKeepsItsOwnValues) {
  TestApp first({{"app.xml", R"(<Application id="first"/>)"}});
  TestApp second({{"app.xml", R"(<Application id="second"/>)"}});

  EXPECT_EQ(first.Eval("return Storage.Save('k', {n = 1, x = 'y'}), Storage.Save('', 1)"), "true false");
  EXPECT_EQ(second.Eval("return Storage.Save('k', 5), Storage.Load('k')"), "true 5");
  EXPECT_EQ(first.Eval("local v = Storage.Load('k'); return v.n, v.x, Storage.Load('missing')"), "1 y nil");
  EXPECT_EQ(first.Eval("return Storage.Save('k', nil), Storage.Load('k')"), "true nil");
  EXPECT_EQ(second.Eval("return Storage.Load('k')"), "5");
}

// A key is a whole string: one with a NUL would otherwise be saved under what comes before it.
TEST(StorageTableTest, AKeyWithANulIsRefused) {
  TestApp app({{"app.xml", R"(<Application id="nul"/>)"}});
  EXPECT_EQ(app.Eval("return Storage.Save('a', 'kept'), Storage.Save('a\\0one', 1), Storage.Save('a\\0two', nil)"),
            "true false false");
  EXPECT_EQ(app.Eval("return Storage.Load('a'), Storage.Load('a\\0one')"), "kept nil");
}

TEST(StorageTableTest, NumbersLoadAsTheyWereSaved) {
  TestApp app;
  app.Eval(Testing::kSameNumber);
  for (const auto& [json, script, read, type] : Testing::kNumberCases) {
    EXPECT_EQ(app.Eval(std::string("Storage.Save('n', ") + script +
                       "); local v = Storage.Load('n'); return math.type(v), Same(v, " + read + ")"),
              std::string(type) + " true")
        << script;
  }
}

// A host's own state runs no application, so it saves under the empty ID, in the table that such applications share.
TEST(StorageTableTest, AHostsOwnStateSavesInTheSharedTable) {
  TestApp unnamed({{"app.xml", R"(<Application id=""/>)"}});
  const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
  lua_State* const L = state.get();
  kivInitStorage(L);
  EXPECT_EQ(Testing::Evaluate(L, "Storage.Save('shared', 'host'), Storage.Load('shared')"), "true, host");
  EXPECT_EQ(unnamed.Eval("return Storage.Load('shared'), Storage.Save('shared', 'app')"), "host true");
  EXPECT_EQ(Testing::Evaluate(L, "Storage.Load('shared')"), "app");
}

// An application's state acts for that application alone, also as it closes, when its application has gone: a
// finaliser that saves then must not write into the table of the applications without an ID.
TEST(StorageTableTest, AnApplicationThatHasGoneSavesNowhere) {
  TestApp unnamed({{"app.xml", R"(<Application id=""/>)"}});
  // The database may be one that earlier runs wrote, so the key is this run's own.
  const std::string key = "'last of " + unnamed.Dir().Path() + "'";
  TestApp named({{"app.xml", R"(<Application id="notes"/>)"}});
  named.Eval("kept = setmetatable({}, {__gc = function() Storage.Save(" + key + ", 'notes') end})");
  named.End();
  EXPECT_EQ(unnamed.Eval("return Storage.Load(" + key + ")"), "nil");
}

// Installing the tables in any state puts the built-in database back, in place of one that the host attached.
TEST(StorageTableTest, InstallingTheTablesAttachesTheBuiltInDatabase) {
  static int host_statements = 0;
  DBStub host = DefaultDBStub::GetStub();
  host.Prepare = [](void* context, void* db, const char* sql, int32_t expects_rows) {
    ++host_statements;
    return DefaultDBStub::GetStub().Prepare(context, db, sql, expects_rows);
  };
  TestApp app({{"app.xml", R"(<Application id="stubbed"/>)"}});

  AttachDBStub(&host);
  EXPECT_EQ(app.Eval("return Storage.Save('k', 1)"), "true");
  EXPECT_GT(std::exchange(host_statements, 0), 0);

  const auto state = MakeRef<ScriptState>();
  kivInitStorage(state->GetLuaState());
  EXPECT_EQ(app.Eval("return Storage.Save('k', 2), Storage.Load('k')"), "true 2");
  EXPECT_EQ(host_statements, 0);
}

}  // namespace
}  // namespace Kiv
