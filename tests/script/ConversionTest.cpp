/*
 * Tests the conversion of script values to KivData and back. Store reads its second argument into
 * a static value, which the test compares directly or a script fetches again through Load. A value
 * that cannot be converted raises an error before Store runs, so the former value stays.
 */
#include "ScriptFixture.h"

namespace Kiv {
namespace {

using namespace LuaBinder;

class ConversionTest : public ScriptFixture {
 protected:
  ConversionTest() { Define({Def("Store", Method<&Store>), Def("Load", Method<&Load>)}); }

  // The unused first parameter makes the value argument 2, so error messages must count correctly,
  // and the value can be left out altogether.
  static void Store(bool /*first*/, KivData value) { stored = std::move(value); }
  static const KivData& Load() { return stored; }

  static inline KivData stored;
};

TEST_F(ConversionTest, ReadsScriptValues) {
  KivData empty_table;
  empty_table.MakeTable();
  // Each text is appended to "Store(1". Gaps before a positive index are filled with null, so [3]
  // = 1 gives three elements, while keys that are zero, negative or fractional are skipped along
  // with their values. Metamethods are not called, or error would be raised.
  const std::pair<std::string, KivData> cases[] = {
      {"", {}},
      {", true", true},
      {", -2147483648", -2147483647 - 1},
      // An integer that a KivData cannot hold is a number, not its low 32 bits.
      {", (1 << 32) + 5", 4294967301.0},
      {", math.mininteger", -0x1p63},
      {", 2.0", 2.0},
      {", 'a\\0b'", "a"},
      {", {10, 20, {y = {1}}}", Json(R"([10, 20, {"y": [1]}])")},
      {", {[3] = 1}", Json("[null, null, 1]")},
      {", {[0] = print, [-2] = 1, [1.5] = 1, [math.mininteger] = 1}", empty_table},
      {", setmetatable({a = 1}, {__pairs = error, __index = error})", Json(R"({"a": 1})")},
  };
  for (const auto& [argument, value] : cases) {
    Run("Store(1" + argument + ")");
    EXPECT_EQ(stored, value) << argument;
  }
}

TEST_F(ConversionTest, GivesBackWhatItRead) {
  Run("Store(1, {1, 2.0, nil, {false}, ['1'] = 'member'}) t = Load()");
  // Integers and floats stay distinct, and so do the index 1 and the string key '1'.
  EXPECT_EQ(Evaluate("t[1], t[2], t[3], t[4][1], t['1']"), "1, 2.0, nil, false, member");
}

TEST_F(ConversionTest, RefusesWhatHasNoValueOrNoEnd) {
  // With width 2 each level holds the same table twice: few tables exist, but a conversion that
  // copies them doubles its work at each level.
  Run(R"(function Nest(depth, width, leaf)
           for _ = 1, depth do leaf = {leaf, width > 1 and leaf or nil} end
           return leaf
         end
         cycle = {} cycle.self = cycle)");
  // 256 levels pass and 257 fail, a limit that also stops the cycle. The total size counts as
  // well: twelve doublings make 4096 copies, so a leaf of 100000 elements becomes about 400
  // million. The index (1 << 32) + 1 would pass as 1 if it were cut to 32 bits.
  ExpectAll({
      {"Store(1, print)", EndsWith("bad argument #2 to 'Store' (value or table expected, got function)")},
      {"Store(1, {{Box()}})", EndsWith("bad argument #2 to 'Store' (value or table expected, got userdata)")},
      {"Store(1, {{[true] = 1}})", EndsWith("bad argument #2 to 'Store' (number or string key expected, got boolean)")},
      {"Store(1, Nest(256, 1, 1)), #Load()", "nil, 1"},
      {"Store(1, Nest(257, 1, 1))", EndsWith("table is nested too deeply")},
      {"Store(1, cycle)", EndsWith("table is nested too deeply")},
      {"Store(1, {[2000000000] = 1})", EndsWith("table index is too large")},
      {"Store(1, {[(1 << 32) + 1] = 1})", EndsWith("table index is too large")},
      {"Store(1, Nest(60, 2, 1))", EndsWith("value is too large")},
      {"Store(1, Nest(12, 2, {[100000] = 1}))", EndsWith("value is too large")},
      {"Store(1, Nest(12, 2, ('x'):rep(1000000)))", EndsWith("value is too large")},
  });
}

}  // namespace
}  // namespace Kiv
