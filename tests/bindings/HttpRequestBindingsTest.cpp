/*
 * Runs Lua scripts that send HTTP requests to a test server, then checks what the scripts, the
 * server and the log have to tell. Scripts call note() from their OnComplete functions, and the
 * C++ side runs the message loop until those notes arrive. The fixture starts and stops the HTTP
 * library around each test and gives scripts the server's address in the global url. The later
 * tests force garbage collections and count watched requests to pin down how long a request lives.
 */
#include <kiv/http.h>
#include <kiv/script_tables.h>

#include <algorithm>
#include <iterator>
#include <lua.hpp>
#include <memory>

#include "Numbers.h"
#include "support/HostLog.h"
#include "support/HttpServer.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Script.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::Respond;
using Testing::RunUntil;
using Testing::TakeLog;
using Testing::TakeNotes;
using Testing::TestApp;

class HttpRequestBindingsTest : public testing::Test {
 protected:
  HttpRequestBindingsTest() {
    EXPECT_EQ(kivHTTPStartup(), 0u);
    kivHTTPSetDownloadDirectory(app_.Dir().Path().c_str());
    app_.Eval("url = '" + server_.Url("/") + "'");
  }
  // This body runs before app_ and server_ are destroyed, so the library shuts down while both
  // still exist. Pending work is run first, while the library is still up.
  ~HttpRequestBindingsTest() override {
    Testing::RunPending();
    kivHTTPShutdown();
  }

  // Runs until the script has noted something, and answers that.
  std::vector<std::string> Notes() {
    std::vector<std::string> notes;
    // Taking the notes removes them, so the predicate keeps its batch in the captured vector; a
    // second TakeNotes() after the wait would miss it. If nothing is noted in time, the
    // expectation fails and the answer is empty.
    EXPECT_TRUE(RunUntil([&] { return !(notes = TakeNotes()).empty(); }));
    return notes;
  }

  TestApp app_;
  Testing::HttpServer server_;
};

TEST_F(HttpRequestBindingsTest, AGetReportsItsAnswer) {
  server_.On("/a", Respond(200, R"({"x": 5})", "Content-Type: application/json\r\nX-Kind: test\r\n"));
  app_.Eval(R"(request = Net.HttpRequest()
               request:SetHeader('X-Asked', 'yes')
               request:AttachEvent('OnComplete', function(r)
                 note(r == request, r:IsSuccess(), r:GetStatusCode(), r:GetHeader('X-Kind'), r:GetData().x)
               end)
               request:Get(url .. 'a'))");
  EXPECT_THAT(Notes(), ElementsAre("true true 200 test 5"));
  EXPECT_EQ(server_.Requests().at(0).Header("X-Asked"), "yes");
  // Naming a type reads the raw text of the same body that GetData() turned into a table inside
  // the callback.
  EXPECT_EQ(app_.Eval("return request:GetUrl() == url .. 'a', request:GetData('text/plain')"), R"(true {"x": 5})");
}

// A host's own state, where no application runs, requests and hears the answers as well.
TEST_F(HttpRequestBindingsTest, AHostsOwnStateRequestsToo) {
  server_.On("/h", Respond(200, "for the host"));
  // The state is local to the test body, so lua_close runs before the fixture's destructor shuts
  // the HTTP library down.
  const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
  lua_State* const L = state.get();
  ASSERT_TRUE(kivInitHttp(L));
  // The address is pasted into the script because the global url was set only in the state of
  // app_.
  Testing::RunScript(L, R"(request = Net.HttpRequest()
                           request:AttachEvent('OnComplete', function(r) answer = r:GetData('text/plain') end)
                           request:Get(')" +
                            server_.Url("/h") + "')");
  EXPECT_TRUE(RunUntil([&] { return Testing::Evaluate(L, "answer") == "for the host"; }));
}

TEST_F(HttpRequestBindingsTest, NumbersInJsonReachTheScriptWhole) {
  std::string body, checks;
  std::vector<std::string> expected;
  // Body, checks and expectations grow together, and Lua counts from 1, hence the size plus one.
  // The first case gives "[2147483647", a check of v[1] and the expected note "integer true"; the
  // second appends ", -2147483648" and checks v[2].
  for (const auto& [json, script, read, type] : Testing::kNumberCases) {
    const std::string index = std::to_string(expected.size() + 1);
    body += (body.empty() ? "[" : ", ") + std::string(json);
    checks += "note(math.type(v[" + index + "]), Same(v[" + index + "], " + read + "))\n";
    expected.push_back(std::string(type) + " true");
  }
  server_.On("/n", Respond(200, body + "]", "Content-Type: application/json\r\n"));
  app_.Eval(Testing::kSameNumber);
  app_.Eval("r = Net.HttpRequest(); r:AttachEvent('OnComplete', function() local v = r:GetData()\n" + checks +
            " end); r:Get(url .. 'n')");
  EXPECT_THAT(Notes(), ElementsAreArray(expected));
}

TEST_F(HttpRequestBindingsTest, PostBodiesFollowTheirType) {
  server_.On("/p", Respond(200, "ok"));
  // Integers up to 2^53 - 1 in magnitude are sent digit for digit. One step further,
  // 9007199254740993 goes out with 14 significant digits, as 9.007199254741e+15. Both nil and true
  // give an empty body.
  const std::pair<const char*, const char*> cases[] = {
      {"5", "5"},
      {"3000000000", "3000000000"},
      {"100000000000001", "100000000000001"},
      {"(1 << 53) - 1", "9007199254740991"},
      {"-(1 << 53) + 1", "-9007199254740991"},
      {"(1 << 53) + 1", "9.007199254741e+15"},  // A float on its way, and so no longer exact.
      {"-(1 << 53) - 1", "-9.007199254741e+15"},
      {"0.5", "0.5"},
      {"'text'", "text"},
      {"nil", ""},
      {"true", ""},
  };
  for (const auto& [body, sent] : cases) {
    app_.Eval(std::string("local r = Net.HttpRequest(); r:AttachEvent('OnComplete', function() note('done') end);"
                          "r:Post(url .. 'p', ") +
              body + ")");
    // Waiting for each case to finish makes Requests().back() the request of that case.
    EXPECT_THAT(Notes(), ElementsAre("done")) << body;
    EXPECT_EQ(server_.Requests().back().body, sent) << body;
  }
}

TEST_F(HttpRequestBindingsTest, OptionalArgumentsAreReadOnlyAsBooleans) {
  server_.On("/g", Respond(200, "ok"));
  // A direct request reports nothing; the number 1 is no boolean, so this one is reported.
  app_.Eval(R"(r = Net.HttpRequest(); r:AttachEvent('OnComplete', function() note('reported') end)
               r:Get(url .. 'g', 1))");
  EXPECT_THAT(Notes(), ElementsAre("reported"));
  app_.Eval("r:Get(url .. 'g', false, false)");
  ASSERT_TRUE(RunUntil([&] { return app_.Eval("return r:IsSuccess()") == "true"; }));
  EXPECT_THAT(TakeNotes(), IsEmpty());

  app_.Eval("r:SetTimeout(0); r:SetTimeout(-5); r:DetachEvent('OnComplete'); r:Abort()");
  // The cache path is empty, so only the separating space stands before "false".
  EXPECT_EQ(app_.Eval("return r:GetCachePath(), r:IsSuccess()"), " false");
}

// Nothing holds a request while its download runs but the scripts that reach it, and a function that it keeps for
// itself does not count: a request that no script reaches is cancelled and never reported. One that a script keeps
// is reported, and goes once it is let go of, whatever its function names.
TEST_F(HttpRequestBindingsTest, ARequestLivesAsLongAsAScriptReachesIt) {
  server_.On("/big", Respond(200, std::string(1 << 20, 'x')));
  // The table pending is what keeps the 60 requests reachable. Each callback removes its own entry
  // and the one that empties the table makes the note, so the order in which they finish does not
  // matter.
  app_.Eval(R"(pending = {}
               for i = 1, 60 do
                 local r = Net.HttpRequest(); watch(r); pending[r] = true
                 r:AttachEvent('OnComplete', function()
                   pending[r] = nil
                   if next(pending) == nil then note('all', #r:GetData('text/plain')) end
                 end)
                 r:Get(url .. 'big?' .. i)
               end)");
  EXPECT_THAT(Notes(), ElementsAre("all 1048576"));
  app_.Eval("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Testing::CountWatched(), 0u);

  Testing::Gate gate;
  server_.On("/held", gate.Then(Respond(200, "late")));
  app_.Eval(R"(local r = Net.HttpRequest(); watch(r)
               r:AttachEvent('OnComplete', function() note('heard', r:IsSuccess()) end)
               r:Get(url .. 'held'))");
  // The 60 requests above plus this one make 61. The collection must come only after the server
  // has this request, so that it meets a download under way.
  ASSERT_TRUE(server_.WaitForRequests(61));
  app_.Eval("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Testing::CountWatched(), 0u);
  gate.Open();
  // Leaves time for the released answer to arrive, so that a callback wrongly kept would be heard.
  Testing::RunFor(std::chrono::milliseconds(100));
  EXPECT_THAT(TakeNotes(), IsEmpty());
}

// A function may let go of its request during the firing, and collect: the functions that follow still run, with the
// request, and nothing goes to the log.
TEST_F(HttpRequestBindingsTest, EveryFunctionOfAFiringRunsThoughTheFirstLetsGoOfTheRequest) {
  server_.On("/a", Respond(200, "ok"));
  // The first function clears the global r, so the second reaches the request through its
  // parameter x.
  app_.Eval(R"(r = Net.HttpRequest(); watch(r)
               r:AttachEvent('OnComplete', function() note('first'); r = nil; collectgarbage(); collectgarbage() end)
               r:AttachEvent('OnComplete', function(x) note('second', x:GetData('text/plain')) end)
               r:Get(url .. 'a'))");
  // Notes() returns with the first batch it finds, so whatever is noted in the next 50 ms is added
  // before comparing.
  std::vector<std::string> notes = Notes();
  Testing::RunFor(std::chrono::milliseconds(50));
  std::ranges::move(TakeNotes(), std::back_inserter(notes));
  EXPECT_THAT(notes, ElementsAre("first", "second ok"));
  EXPECT_THAT(TakeLog(), IsEmpty());
  app_.Eval("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Testing::CountWatched(), 0u);
}

TEST_F(HttpRequestBindingsTest, ARequestIsNoObject) {
  // The second case calls Get with a dot to pass a view as the receiver: it is userdata too, but
  // of the wrong type.
  const std::pair<const char*, const char*> cases[] = {
      {"Net.HttpRequest():GetID()", "attempt to call a nil value"},
      {"Net.HttpRequest().Get(UI.View(), 'x')", "HttpRequest expected, got userdata"},
      {"Net.HttpRequest():Get()", "string expected, got no value"},
      {"Net.HttpRequest():AttachEvent('OnComplete')", "function expected, got no value"},
  };
  for (const auto& [code, expected] : cases) EXPECT_THAT(app_.ErrorOf(code), HasSubstr(expected)) << code;
  EXPECT_EQ(app_.Eval("return Net.HttpRequest():GetType()"), "HttpRequest");
}

}  // namespace
}  // namespace Kiv
