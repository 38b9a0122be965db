/*
 * Plays the part of a native module against a live Lua state: it calls the table of host functions
 * directly and has scripts call back into C-style classes. Lua expressions become RuntimeValues
 * through Module::FromStack, pass through the host functions, and return through Module::ToStack
 * to be compared as text. Failures show as a zero return and as log lines; TakeLog empties the
 * log, so its place in a test decides which lines it sees. References matter throughout: what a
 * host function hands out must be released, and the fixture does that for objects passed to Hold.
 */
#include <kiv/module.h>

#include <array>

#include "ScriptFixture.h"
#include "script/modules/RuntimeHost.h"
#include "script/modules/RuntimeValueConverter.h"

namespace Kiv {
namespace {

using testing::_;
using Testing::TakeLog;

// Acts as a module. Objects that it is handed go back after the state has closed; its strings go with the state.
class ModuleHostTest : public ScriptFixture {
 protected:
  // Runs after TearDown has closed the state, so a release must still succeed then. The table
  // behind host therefore has to outlive the Lua state.
  ~ModuleHostTest() override {
    for (RuntimeObject* object : held_) EXPECT_TRUE(host.ReleaseObject(object));
  }

  // Takes over one reference, which the destructor gives back. Call it once for each reference
  // received: holding the same one twice would release it twice. Values of other types pass
  // through untouched.
  RuntimeValue Hold(const RuntimeValue& value) {
    if (value.type == KIV_VALUE_OBJECT) held_.push_back(value.as.object);
    return value;
  }

  // Only stack index 1 is read, so further results of the expression are ignored. If the chunk
  // fails, lua_error leaves the lambda before the assignment and value stays zeroed.
  RuntimeValue Value(const std::string& expression) {
    RuntimeValue value{};
    state->Run([&](lua_State* thread) {
      if (luaL_dostring(thread, ("return " + expression).c_str())) lua_error(thread);
      value = Module::FromStack(thread, 1);
    });
    return Hold(value);
  }
  // Reads the union without looking at the type, so the expression must yield something that
  // crosses as an object.
  RuntimeObject* ObjectOf(const std::string& expression) { return Value(expression).as.object; }
  // The text is pasted between single quotes, so a name with a quote or a backslash in it would
  // change the chunk.
  RuntimeString Name(const std::string& name) { return Value("'" + name + "'").as.string; }

  // The value as scripts see it.
  std::string Show(const RuntimeValue& value, const char* expressions = "v") {
    // The value goes through the global v, so that several expressions can look into it, as in
    // "v.a[1], v.b". Each call overwrites the v of the call before.
    state->Run([&](lua_State* thread) {
      Module::ToStack(thread, value);
      lua_setglobal(thread, "v");
    });
    return Evaluate(expressions);
  }

  // A user object whose only reference is the global's.
  RuntimeObject* MakeGlobal(const char* name, RuntimeClass& runtime_class) {
    RuntimeObject* object = nullptr;
    EXPECT_TRUE(host.CreateUserObject(this, &runtime_class, L, &object));
    EXPECT_TRUE(host.RegisterGlobalObject(Name(name), object));
    // Gives up the reference that creation handed out. The pointer returned below is borrowed:
    // when a script drops the global and collects, the pointer is dead unless RetainObject was
    // called first.
    host.ReleaseObject(object);
    return object;
  }

  // The callbacks are lambdas without captures, as plain function pointers must be, so the fixture
  // reaches them through userContext.
  static ModuleHostTest& Self(void* context) { return *static_cast<ModuleHostTest*>(context); }
  // Comparing handles is enough because equal strings share one handle. The type is checked first
  // since the union holds a string only for that type.
  bool KeyIs(const RuntimeValue* key, const char* name) {
    return key->type == KIV_VALUE_STRING && key->as.string == Name(name);
  }

  int ReturnLast(const RuntimeValue* args, int argc, RuntimeValue* result) {
    // A call through the object passes the object itself as first argument, so echo() has argc 1
    // and returns echo. Only a method called with a dot, echo.Last(), arrives with argc 0 and
    // fails here.
    if (argc == 0) return 0;
    *result = args[argc - 1];
    const char* text = nullptr;
    // The result needs a reference of its own, apart from the argument's. An object is retained; a
    // string is created again from its text, which yields the same handle with one more count.
    if (result->type == KIV_VALUE_OBJECT) host.RetainObject(result->as.object);
    if (result->type == KIV_VALUE_STRING && host.GetStringUtf8(result->as.string, &text, L)) {
      host.CreateString(text, &result->as.string, L);
    }
    return 1;
  }

  // Notes the callback's name, and whether its key is the handle that the first one kept.
  int Note(const RuntimeValue* key, const char* name) {
    const char* text = nullptr;
    // The first key is created again so that the fixture owns a count on it. The string then stays
    // alive between callbacks, and a later key with an equal handle is really the same string.
    if (!kept && host.GetStringUtf8(key->as.string, &text, L)) host.CreateString(text, &kept, L);
    calls += std::string(name) + (key->as.string == kept ? " " : "(another key) ");
    return 1;
  }

  // L belongs to the base class and is already set when this member is initialised.
  const HostFuncs& host = Module::CreateRuntimeHost(L).funcs;
  // Raised by echo_class alone; destroying a recorder does not count.
  int destructed = 0;
  std::string calls;
  // Null until the first noted callback. The test that fills it must release it while the state is
  // still open.
  RuntimeString kept = nullptr;

  // Calling it or its method "Last" returns the last argument. Its property "broken" cannot be read.
  RuntimeClass echo_class = {
      .name = "Echo",
      .hasProperty =
          [](void* self, RuntimeObject*, const RuntimeValue* key, int* result) {
            *result = Self(self).KeyIs(key, "broken");
            // The answer goes into *result, and the return value only says that the callback
            // worked. "broken" is claimed here although getProperty fails, which leads a read into
            // the error path.
            return 1;
          },
      .hasMethod =
          [](void* self, RuntimeObject*, const RuntimeValue* key, int* result) {
            *result = Self(self).KeyIs(key, "Last");
            return 1;
          },
      .getProperty = [](void*, RuntimeObject*, const RuntimeValue*, RuntimeValue*) { return 0; },
      .invokeDefault = [](void* self, RuntimeObject*, const RuntimeValue* args, int argc,
                          RuntimeValue* result) { return Self(self).ReturnLast(args, argc, result); },
      .invoke = [](void* self, RuntimeObject*, const RuntimeValue*, const RuntimeValue* args, int argc,
                   RuntimeValue* result) { return Self(self).ReturnLast(args, argc, result); },
      .destruct =
          [](void* self, RuntimeObject* object) {
            // By the time destruct is called the object can no longer be revived, so an attempt to
            // retain it has to fail.
            EXPECT_FALSE(Self(self).host.RetainObject(object));
            // The raised count is never zero here, so it also serves as the success value.
            return ++Self(self).destructed;
          },
      .userContext = this,
  };

  // Its one property "x" reads as 7. It notes the calls that scripts make.
  RuntimeClass recorder_class = {
      .name = "Recorder",
      .hasProperty =
          [](void* self, RuntimeObject*, const RuntimeValue* key, int* result) {
            *result = 1;
            // Each key counts as a property and none as a method, so a lookup goes through both
            // questions before it reads or writes.
            return Self(self).Note(key, "hasProperty");
          },
      .hasMethod =
          [](void* self, RuntimeObject*, const RuntimeValue* key, int* result) {
            *result = 0;
            return Self(self).Note(key, "hasMethod");
          },
      .getProperty =
          [](void* self, RuntimeObject*, const RuntimeValue* key, RuntimeValue* value) {
            *value = {.type = KIV_VALUE_INTEGER, .as = {.integer = 7}};
            return Self(self).Note(key, "getProperty");
          },
      .setProperty = [](void* self, RuntimeObject*, const RuntimeValue* key,
                        const RuntimeValue*) { return Self(self).Note(key, "setProperty"); },
      .destruct = [](void*, RuntimeObject*) { return 1; },
      .userContext = this,
  };

 private:
  // One entry for each reference to give back, not for each distinct object.
  std::vector<RuntimeObject*> held_;
};

TEST_F(ModuleHostTest, ValuesCrossToAModuleAndBack) {
  MakeGlobal("echo", echo_class);
  // The class claims neither key, so both values stay on the script side and come back unchanged,
  // 5 as an integer. A number that passes through the module turns into a double: echo(3) gives
  // 3.0.
  Run("t = {} echo.field = 5 echo[t] = 6");
  // The 500 arguments inside a coroutine need more stack than a fresh one offers. In the call with
  // Box(), the third argument cannot cross and the call fails after 'only here' was converted; the
  // string table must then have no entry left for it.
  ExpectAll({
      {"echo(nil), echo(true), echo(3), echo('a'), echo:Last(1, 2.5)", "nil, true, 3.0, a, 2.5"},
      {"echo(t) == t, echo(print) == print, rawequal(echo(), echo), rawequal(echo:Last(), echo)",
       "true, true, true, true"},
      {"coroutine.wrap(function() return echo(table.unpack({}, 1, 500)), echo('b') end)()", "nil, b"},
      {"echo.field, echo[t], echo.missing", "5, 6, nil"},
      {"echo(t, 'only here', Box())", HasSubstr("__luauserobj_meta__ expected")},
      {"debug.getregistry().__stringtable['only here']", "nil"},
  });

  // Three refusals, one log line each: a method cannot be overwritten, getProperty returns 0 for
  // "broken", and Last without a self gets no arguments.
  Run("echo.Last = 1 assert(echo.broken == nil and echo.Last() == nil)");
  // A coroutine is neither table, function nor user object, yet it crosses and returns as the same
  // value.
  Run("local thread = coroutine.create(print) assert(echo(thread) == thread)");
  EXPECT_THAT(TakeLog(), ElementsAre("userdata 'Echo' already exist 'Last' method, can not be set.",
                                     "LuaUserObj.Index:rtclass->getProperty return false.",
                                     "LuaUserObj.Caller:rtclass->invoke return false.",
                                     StartsWith("LuaObj.Destruct:not implement:0x")));
}

TEST_F(ModuleHostTest, AsksTheClassInOrderWithTheSameKeyEachTime) {
  MakeGlobal("recorder", recorder_class);
  // Two reads make six callbacks. The module's integer 7 stays an integer in Lua, unlike numbers
  // that went from Lua to the module.
  EXPECT_EQ(Evaluate("recorder.x, math.type(recorder.x)"), "7, integer");
  Run("recorder.x = 1");
  // Reads and writes both ask for a method first, then for a property. A key with a different
  // handle would show up as "(another key)".
  EXPECT_EQ(calls,
            "hasMethod hasProperty getProperty hasMethod hasProperty getProperty hasMethod hasProperty setProperty ");
  // Needs the open state, so it comes before Close.
  EXPECT_TRUE(host.ReleaseString(kept, L));
  state->Close();
}

TEST_F(ModuleHostTest, MissingCallbacksLogAndFail) {
  RuntimeClass bare = {.name = "Bare"};
  MakeGlobal("bare", bare);
  Run("assert(bare.x == nil and bare() == nil) bare.x = 1");
  // Closing destroys the object, which adds the last log line expected below.
  state->Close();
  // Each of the three script operations logs twice: first the missing callback, then the operation
  // that failed because of it. With the Destruct line that makes seven.
  EXPECT_THAT(
      TakeLog(),
      ElementsAre(StartsWith("LuaObj.HasMethod:not implement:0x"), "LuaUserObj.Index:rtclass->hasMethod return false.",
                  StartsWith("LuaObj.InvokeDefault:not implement:0x"), "userdata 'Bare' can not be call.", _,
                  "LuaUserObj.NewIndex:rtclass->hasMethod return false.", StartsWith("LuaObj.Destruct:")));
}

TEST_F(ModuleHostTest, AUserObjectOutlivesItsUserdataWhileTheModuleHoldsIt) {
  RuntimeObject* object = MakeGlobal("echo", echo_class);
  // Has to come before the global is dropped, or the collection would destroy the object and leave
  // the pointer dangling.
  host.RetainObject(object);
  // The field belongs to the userdata and disappears with it. Registering the object again makes a
  // new userdata, so echo.field is nil while echo(1) still reaches the class.
  Run("echo.field = 1 echo = nil collectgarbage()");
  host.RegisterGlobalObject(Name("echo"), object);
  EXPECT_EQ(Evaluate("echo.field, echo(1)"), "nil, 1.0");

  // The finaliser is called by hand twice, on a foreign userdata and on nothing. None of that may
  // release a reference twice; later uses, even through a method fetched earlier, raise an error.
  Run("method = echo.Last local gc = getmetatable(echo).__gc gc(echo) gc(echo) gc(Box()) gc()");
  ExpectAll(
      {{"echo(1)", HasSubstr("finalised")}, {"echo.x", HasSubstr("finalised")}, {"method(1)", HasSubstr("finalised")}});
  // The module's own count keeps the object alive past the state, so destruct runs only at the
  // release below.
  state->Close();
  EXPECT_EQ(destructed, 0);
  EXPECT_TRUE(host.ReleaseObject(object));
  EXPECT_EQ(destructed, 1);
}

TEST_F(ModuleHostTest, TellsObjectsApart) {
  RuntimeObject* const objects[] = {MakeGlobal("echo", echo_class), ObjectOf("{}"), ObjectOf("print")};
  const std::array tests = {host.IsUserObject, host.IsTable, host.IsFunction};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      // Starts at -1, so a test function that writes nothing is noticed.
      int result = -1;
      EXPECT_TRUE(tests[j](objects[i], &result));
      // Rows and columns are in the same order, so just the diagonal gives 1: object 0 is the user
      // object, 1 the table, 2 the function.
      EXPECT_EQ(result, i == j);
    }
  }
  const char* name = nullptr;
  EXPECT_TRUE(host.GetClassName(objects[0], &name));
  EXPECT_STREQ(name, "Echo");
  EXPECT_FALSE(host.GetClassName(objects[1], &name));
  EXPECT_THAT(TakeLog(), ElementsAre("RuntimeHost.GetClassName:class name is null."));

  RuntimeClass nameless{};
  // Starts out non-null to show that the call clears it: a class without a name counts as success
  // but yields no object.
  RuntimeObject* object = objects[0];
  EXPECT_TRUE(host.CreateUserObject(this, &nameless, L, &object));
  EXPECT_EQ(object, nullptr);
  EXPECT_FALSE(host.HasProperty(nullptr, nullptr, nullptr));
}

TEST_F(ModuleHostTest, GlobalsAreRemovedOnlyByTheirOwnKind) {
  RuntimeObject* echo = MakeGlobal("echo", echo_class);
  // The copy keeps userContext, so its callbacks still reach this fixture; only the name differs.
  RuntimeClass other_class = echo_class;
  other_class.name = "Other";
  RuntimeObject* other = MakeGlobal("other", other_class);
  RuntimeObject* table = ObjectOf("{}");
  // Any access to a missing global now raises an error unless it is raw. Registering "events",
  // which does not exist yet, would otherwise run __newindex.
  Run("setmetatable(_G, {__index = error, __newindex = error})");

  EXPECT_TRUE(host.RegisterGlobalObject(Name("events"), table));
  // A taken name is refused. Removal needs a matching object: string holds another table than the
  // one given, and echo is of class Echo while other is of class Other.
  EXPECT_FALSE(host.RegisterGlobalObject(Name("print"), echo));
  EXPECT_FALSE(host.UnregisterGlobalObject(Name("string"), table));
  EXPECT_FALSE(host.UnregisterGlobalObject(Name("echo"), other));
  EXPECT_THAT(TakeLog(), ElementsAre("print already registered.", "string not registered.",
                                     "echo can not be unregistered by Other."));
  EXPECT_TRUE(host.UnregisterGlobalObject(Name("echo"), echo));
  EXPECT_TRUE(host.UnregisterGlobalObject(Name("events"), table));
  // rawget is needed because a plain read of a removed global would run the raising __index.
  EXPECT_EQ(Evaluate("rawget(_G, 'echo'), rawget(_G, 'events')"), "nil, nil");
  // Closes the state while other_class is still in scope, since destroying the object calls its
  // destruct.
  state->Close();
}

TEST_F(ModuleHostTest, StringsAreInternedAndCounted) {
  const char* text = nullptr;
  // Must stay first: the expected log line appears only while no string has been created in this
  // state.
  EXPECT_FALSE(host.GetStringUtf8(nullptr, &text, L));
  const char* texts[] = {"a", "b", "a"};
  RuntimeString strings[3];
  ASSERT_TRUE(host.CreateStrings(texts, 3, strings, L));
  EXPECT_EQ(strings[0], strings[2]);
  // Counts after creation are a = 2 and b = 1. This takes one from each, so "a" survives the
  // collection with 1 and "b" is gone.
  EXPECT_TRUE(host.ReleaseStrings(strings, 2, L));
  Run("collectgarbage()");
  EXPECT_TRUE(host.GetStringUtf8(strings[0], &text, L));
  EXPECT_STREQ(text, "a");
  // "b" no longer exists, which makes the call fail and log, but "a" is still released after it
  // and drops to 0.
  EXPECT_FALSE(host.ReleaseStrings(strings + 1, 2, L));
  EXPECT_FALSE(host.GetStringUtf8(strings[0], &text, L));
  EXPECT_THAT(TakeLog(), ElementsAre("LuaString.GetLuaString:getting lua string before create stringtable.",
                                     StartsWith("LuaString.DeleteLuaString:deleting a lua string(0x"),
                                     EndsWith(") which does not exist.")));
}

// The string table lies in the registry, where scripts can reach it; what they put there is never taken for a handle,
// and a handle stays valid for as long as the module holds it.
TEST_F(ModuleHostTest, AStringTableThatAScriptRewritesStaysSafe) {
  RuntimeString held = Name("held");
  // Adds a second count to the one from Name, so two releases are due at the end.
  ASSERT_TRUE(host.CreateString("held", &held, L));
  // Puts a light userdata and a foreign full userdata where handles belong, and removes the entry
  // of a string still in use.
  Run(R"(local strings = debug.getregistry().__stringtable
         strings.light = debug.upvalueid(function() return strings end, 1)
         strings.full = Box()
         strings.held = nil
         collectgarbage())");
  for (const char* text : {"light", "full"}) {
    RuntimeString handle = nullptr;
    // The entry found under this text is not a handle, so a real one must be made instead of
    // returning what the script left.
    ASSERT_TRUE(host.CreateString(text, &handle, L));
    const char* read = nullptr;
    EXPECT_TRUE(host.GetStringUtf8(handle, &read, L));
    EXPECT_STREQ(read, text);
    EXPECT_TRUE(host.ReleaseString(handle, L));
  }
  const char* read = nullptr;
  // The handle still reads correctly although its table entry is gone, and both releases below
  // find it.
  EXPECT_TRUE(host.GetStringUtf8(held, &read, L));
  EXPECT_STREQ(read, "held");
  EXPECT_TRUE(host.ReleaseString(held, L));
  EXPECT_TRUE(host.ReleaseString(held, L));
  EXPECT_FALSE(host.GetStringUtf8(held, &read, L));
  EXPECT_THAT(TakeLog(), ElementsAre(EndsWith(") which does not exist.")));
}

TEST_F(ModuleHostTest, ReadsWritesAndCallsThroughATable) {
  RuntimeObject* table = nullptr;
  ASSERT_TRUE(host.CreateTable(L, &table));
  // Passes on the reference that CreateTable gave, so the destructor releases the table.
  Hold({.type = KIV_VALUE_OBJECT, .as = {.object = table}});
  const RuntimeValue key = Value("'key'");
  const RuntimeValue args[] = {{.type = KIV_VALUE_INTEGER, .as = {.integer = -2}}, Value("'x'")};
  const RuntimeValue function = Value("function(a, b) return a .. b, 'dropped' end");
  RuntimeValue result{};
  // Each starts as the opposite of the expected answer, so both must really be written.
  int is_property = 0, is_method = 1;

  EXPECT_TRUE(host.SetProperty(table, &key, args));
  EXPECT_TRUE(host.HasProperty(table, &key, &is_property) && host.HasMethod(table, &key, &is_method));
  EXPECT_TRUE(is_property && !is_method);
  EXPECT_TRUE(host.GetProperty(table, &key, &result));
  EXPECT_EQ(Show(result), "-2.0");
  // The key holds a number at this point, which gives the first of the two log lines.
  EXPECT_FALSE(host.Invoke(table, &key, args, 2, &result));

  EXPECT_TRUE(host.SetProperty(table, &key, &function));
  EXPECT_TRUE(host.Invoke(table, &key, args, 2, &result));
  // The integer -2 reaches the function as an integer, hence "-2x" and not "-2.0x". The function's
  // second result is discarded.
  EXPECT_EQ(Show(result), "-2x");
  // Null arguments with a count of 2 are refused without a log line. With a count of 0 they are
  // valid: the function runs and fails on joining two nils, which is logged.
  EXPECT_FALSE(host.Invoke(table, &key, nullptr, 2, &result));
  EXPECT_FALSE(host.Invoke(table, &key, nullptr, 0, &result));
  EXPECT_THAT(TakeLog(), ElementsAre("LuaTable.Invoke:call a 'number'.", HasSubstr("attempt to concatenate")));
}

TEST_F(ModuleHostTest, WalksATable) {
  // The third key has a zero byte inside. It must survive the trip out and back in full, or the
  // walk could not find its place again after it.
  RuntimeObject* table = ObjectOf("{10, 20, ['a\\0b'] = 30}");
  unsigned length = 0, count = 0;
  // The first number covers the sequence 10, 20; the second also counts the string key.
  EXPECT_TRUE(host.GetTableLength(table, &length) && host.GetTableActualLength(table, &count));
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(count, 3u);

  RuntimeValue key{}, value{};
  for (const char* expected : {"10.0", "20.0", "30.0", "nil"}) {
    // The same key serves as input and output, so each round continues where the last one stopped.
    // Reaching the end is a success with a nil key, not a failure.
    ASSERT_TRUE(host.Enumerate(table, &key, &key, &value));
    EXPECT_EQ(Show(value), expected);
  }
  EXPECT_EQ(key.type, KIV_VALUE_NIL);

  RuntimeValue keys[3] = {}, values[3] = {};
  // The limit is 2, so the third slots stay untouched. Key 2.0 and value 20.0 joined give
  // "2.020.0".
  EXPECT_TRUE(host.EnumerateAll(table, 2, keys, values));
  EXPECT_EQ(Show(keys[1]) + Show(values[1]), "2.020.0");
  EXPECT_EQ(keys[2].type, KIV_VALUE_NONE);

  key = value = {};
  // A null key starts at the beginning, and an empty table reports its end at once.
  EXPECT_TRUE(host.Enumerate(ObjectOf("{}"), nullptr, &key, &value));
  EXPECT_EQ(key.type, KIV_VALUE_NIL);
  EXPECT_EQ(value.type, KIV_VALUE_NIL);

  EXPECT_FALSE(host.Enumerate(ObjectOf("print"), &key, &key, &value));
  EXPECT_THAT(TakeLog(), ElementsAre("LuaTable.Enumerate:expect table, got function."));
}

TEST_F(ModuleHostTest, HostFunctionsFailInsteadOfRaising) {
  // Index 2 of foreign holds a Box, which cannot cross to a module, and _G contains itself.
  const RuntimeValue foreign = Value("{{}, Box()}"), cycle = Value("_G"), one = Value("1"), two = Value("2"), nil{};
  RuntimeValue keys[2] = {}, values[2] = {}, result{};
  // Five different ways of meeting a value that cannot be converted. Each returns failure and logs
  // one line instead of letting a Lua error escape into native code.
  EXPECT_FALSE(host.GetProperty(foreign.as.object, &two, &result));
  EXPECT_FALSE(host.Enumerate(foreign.as.object, &one, keys, values));
  EXPECT_FALSE(host.EnumerateAll(foreign.as.object, 2, keys, values));
  EXPECT_FALSE(host.InvokeDefault(ObjectOf("Box"), nullptr, 0, &result));
  EXPECT_FALSE(host.ToText(&foreign, "json", &result, L));
  EXPECT_THAT(TakeLog(), testing::AllOf(testing::SizeIs(5), Each(HasSubstr("__luauserobj_meta__ expected"))));
  // EnumerateAll fails on the second entry and must not leave the first one behind half handed
  // over.
  EXPECT_EQ(values[0].type, KIV_VALUE_NONE);

  // error is called with the table itself as its message, so the log can only name the type of the
  // error object.
  EXPECT_FALSE(host.GetProperty(ObjectOf("setmetatable({}, {__index = error})"), &one, &result));
  EXPECT_FALSE(host.ToText(&cycle, "xml", &result, L));
  EXPECT_THAT(TakeLog(), ElementsAre("(error object is a table value)", "table is nested too deeply"));

  // A property that cannot be set is no more than a failure.
  EXPECT_FALSE(host.SetProperty(foreign.as.object, &nil, &one));
  EXPECT_FALSE(
      host.SetProperty(ObjectOf("setmetatable({}, {__newindex = function() error('refused') end})"), &one, &two));
  // Unlike the failed reads above, failed writes leave no log line.
  EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(ModuleHostTest, ConvertsTablesToAndFromText) {
  RuntimeValue value{};
  ASSERT_TRUE(host.ParseText(R"({"a": [1, 2.5, "x"], "b": true})", "json", &value, L));
  // The parsed table comes with a reference, which Hold takes over.
  EXPECT_EQ(Show(Hold(value), "v.a[1], v.a[2], v.a[3], v.b"), "1, 2.5, x, true");
  EXPECT_FALSE(host.ParseText("5", "json", &value, L));
  EXPECT_FALSE(host.ParseText("[5]", "yaml", &value, L));
  // A failed parse also resets the output, which until then still held the object of the first
  // one.
  EXPECT_EQ(value.type, KIV_VALUE_NONE);

  // The function and the entry with the boolean key have no text form and are left out. The far
  // index is not padded: the list closes up to two elements.
  const RuntimeValue table = Value("{list = {1.5, print, [2000000000] = 'far'}, [true] = 1}");
  ASSERT_TRUE(host.ToText(&table, "json", &value, L));
  EXPECT_EQ(Json(Show(value)), Json(R"({"list": [1.5, "far"]})"));

  ASSERT_TRUE(host.ToText(&table, "xml", &value, L));
  EXPECT_EQ(Show(value), Json(R"({"list": [1.5, "far"]})").ToText(KivDataFormat::kXml));
  ASSERT_TRUE(host.ParseText("<a><b>x</b></a>", "xml", &value, L));
  EXPECT_EQ(Hold(value).type, KIV_VALUE_OBJECT);
}

TEST_F(ModuleHostTest, ObjectsBelongToTheirStateNotToACoroutine) {
  RuntimeObject* table = nullptr;
  // The table is made through a coroutine that nothing refers to afterwards. After the collection
  // it must still work, so it cannot depend on that coroutine.
  state->Run([&](lua_State* thread) { host.CreateTable(lua_newthread(thread), &table); });
  const RuntimeValue value = Hold({.type = KIV_VALUE_OBJECT, .as = {.object = table}});
  Run("collectgarbage()");
  unsigned length = 1;
  EXPECT_TRUE(host.GetTableLength(table, &length));

  RuntimeValue result{};
  // The temporary state lives until the end of this statement, so its pointer is valid during the
  // call. An object of one state cannot be pushed into another.
  EXPECT_FALSE(host.ToText(&value, "json", &result, MakeRef<ScriptState>()->GetLuaState()));
  EXPECT_THAT(TakeLog(), ElementsAre("LuaTable.PushObj:push a nil object."));

  RuntimeObject* function = ObjectOf("print");
  state->Close();
  // Once the state is closed, using an object fails, whereas releasing it in the destructor still
  // succeeds.
  EXPECT_FALSE(host.GetTableLength(table, &length));
  EXPECT_FALSE(host.InvokeDefault(function, nullptr, 0, &result));
}

}  // namespace
}  // namespace Kiv
