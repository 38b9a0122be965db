/*
 * Checks a value that can be null, a boolean, a number, a string or a table, and its text forms in
 * JSON and XML. Most tests are tables of cases that go from text to value, from value to text, or
 * both, often with Json() as the shorthand for the expected value. The later ones hold the
 * conversions to the same results under a locale with a decimal comma and up to the depth limit.
 */
#include "foundation/KivData.h"

#include <clocale>
#include <cmath>

#include "foundation/Strings.h"
#include "support/CommaLocale.h"
#include "support/Test.h"

namespace Kiv {
namespace {

KivData Xml(std::string_view text) { return KivData::FromText(text, KivDataFormat::kXml); }

TEST(KivData, ConvertsBetweenKinds) {
  // GetInt drops the fraction and keeps the low 32 bits of what remains: 1e15 is 0x38D7EA4C68000,
  // whose low half 0xA4C68000 is -1530494976 as a signed number. 1e300 is a multiple of 2^32 and
  // gives 0. Booleans, tables and text that is not wholly a number give the fallback.
  const struct {
    KivData value;
    int32_t integer;   // With the fallback -99.
    std::string text;  // With the fallback "?".
  } cases[] = {
      {{}, -99, "?"},
      {true, -99, "true"},
      {-5, -5, "-5"},
      {-2.7, -2, "-2.7"},
      {0.1, 0, "0.1"},
      {1e15, -1530494976, "1e+15"},
      {1e300, 0, "1e+300"},
      // A whole number that fourteen digits cannot hold is written with all of its digits below 2^53, where every
      // integer is a double. From 2^53 on, where 2^53 + 1 arrives as 2^53, all digits would claim what is not known.
      {100000000000001.0, 276447233, "100000000000001"},
      {-1234567890123456.0, -1015724736, "-1234567890123456"},
      {9007199254740991.0, -1, "9007199254740991"},
      {-9007199254740991.0, 1, "-9007199254740991"},
      {9007199254740992.0, 0, "9.007199254741e+15"},
      {-9007199254740992.0, 0, "-9.007199254741e+15"},
      {9007199254740994.0, 2, "9.007199254741e+15"},
      {123456789012345.6, -2045911175, "1.2345678901235e+14"},
      {" 42 ", 42, " 42 "},
      {"0x1F", 31, "0x1F"},
      {"1e3", 1000, "1e3"},
      {"12abc", -99, "12abc"},
      {"", -99, ""},
      {Json("[1]"), -99, "?"},
      {" -0x10 ", -16, " -0x10 "},
      {"0x1p3", -99, "0x1p3"},
      {"0x", -99, "0x"},
      {std::string_view("0x1F\0z", 6), 31, std::string("0x1F\0z", 6)},  // A number ends at a NUL, as in C.
  };
  for (const auto& [value, integer, text] : cases) {
    EXPECT_EQ(value.GetInt(-99), integer) << text;
    EXPECT_EQ(value.GetString("?"), text);
  }
  EXPECT_FALSE(KivData("true").GetBool());
  EXPECT_EQ(KivData(NAN).GetInt(), 0);
  EXPECT_TRUE(KivData(static_cast<const char*>(nullptr)).IsNull());

  // Hexadecimal is unsigned and 32 bits wide on every platform; bytes keep the low 8 bits.
  EXPECT_EQ(KivData("-0x10").GetDouble(), 4294967280.0);
  // Hexadecimal digits beyond 32 bits stop at 2^32 - 1 and do not wrap.
  EXPECT_EQ(KivData("0x123456789").GetDouble(), 4294967295.0);
  EXPECT_EQ(KivData(200).GetSignedByte(), -56);
  // The fraction goes first, then the high bits: -2.7 becomes -2, and -2 + 256 is 254. In the same
  // way 200 as a signed byte is 200 - 256.
  EXPECT_EQ(KivData(-2.7).GetByte(), 254);
}

TEST(KivData, WritingMakesATableAndReadingOnlyGrowsOne) {
  KivData value = "text";
  EXPECT_TRUE(value.GetElement(3).IsNull());
  // An index that is out of reach gives null and must not turn the string into a table on the way.
  EXPECT_EQ(value.Element(2'000'000'000), nullptr);
  EXPECT_EQ(value, "text");

  *value.Element(1) = 7;
  value.GetElement(2);
  // On a table that is not const, reading creates what it asks for: element 2 and "key" appear as
  // nulls, and element 0 was filled in when 1 was written. The const read of "other" adds nothing.
  value.GetMember("key");
  std::as_const(value).GetMember("other");
  EXPECT_EQ(value.ToText(KivDataFormat::kJson), R"({ "key": null, "0": null, "1": 7, "2": null })");
}

TEST(KivData, CanBeAssignedFromItselfAndItsOwnMembers) {
  KivData value = Json(R"({"a": {"b": ["long enough to live on the heap"]}})");
  const KivData original = value;
  // as_const still names the same object, so this copies the value onto itself.
  value = std::as_const(value);
  EXPECT_EQ(value, original);

  // The new member receives the table as it was before, although adding the member changes that
  // same table.
  value.Member("self") = value;
  EXPECT_EQ(value.GetMember("self"), original);
  // The source belongs to the tree that the assignment replaces, so its content has to outlast the
  // release of the old table. The next line asks the same of a move.
  value = value.GetMember("a");
  value = std::move(value.Member("b"));
  EXPECT_EQ(value, Json(R"(["long enough to live on the heap"])"));
}

TEST(KivDataJson, ReadsAndWrites) {
  // Names are case-sensitive and written in byte order, so "B" comes before "a". Empty arrays and
  // objects read as null, and a null at the root is written as no text, which is also the outcome
  // for broken input.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"b": 1, "a": [true, 2.5, null], "B": "é"})", R"({ "B": "é", "a": [ true, 2.5, null ], "b": 1 })"},
      {"5", "5"},
      {"true", "true"},
      {R"("a\u0000b")", R"("a\u0000b")"},
      {"[[], {}]", "[ null, null ]"},
      {"{}", ""},
      {"[1, 2", ""},
      {"", ""},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(Json(text).ToText(KivDataFormat::kJson), written) << text;

  KivData empty_table;
  // A table made explicitly stays a table even when it is empty, unlike "{}" read from text.
  empty_table.MakeTable();
  EXPECT_EQ(empty_table.ToText(KivDataFormat::kJson), "{ }");
  // The view ends before the 3, so the parser has to go by the length and not look for a NUL.
  EXPECT_EQ(Json(std::string_view("123", 2)), 12);
}

TEST(KivDataJson, NumbersReadBackAsTheyWereWritten) {
  // 2147483648 is one more than an int32_t holds, so it becomes a double yet is still written
  // without a fraction. 9007199254740993 lies halfway between the doubles 2^53 and 2^53 + 2 and
  // rounds to the even one, 2^53.
  const struct {
    std::string_view text;
    KivData value;
    std::string_view written;
  } cases[] = {
      // An integer is one only if it fits.
      {"2147483647", 2147483647, "2147483647"},
      {"-2147483648", -2147483647 - 1, "-2147483648"},
      {"2147483648", 2147483648.0, "2147483648"},
      {"3000000000", 3e9, "3000000000"},
      {"-5000000000", -5e9, "-5000000000"},
      {"9007199254740992", 0x1p53, "9007199254740992"},
      {"9007199254740993", 0x1p53, "9007199254740992"},
      {"18446744073709551615", 0x1p64, "18446744073709551616.0"},
      {"99999999999999999999", 1e20, "1e+20"},
      {"-99999999999999999999", -1e20, "-1e+20"},
      {"-9223372036854775809", -0x1p63, "-9223372036854775808.0"},
      {"123456789012345678901234567890", 1.2345678901234568e29, "1.2345678901234568e+29"},
      // Everything else in its shortest form.
      {"1e-7", 1e-7, "1e-07"},
      {"2.0000001", 2.0000001, "2.0000001"},
      {"0.1", 0.1, "0.1"},
      {"1e308", 1e308, "1e+308"},
      {"-0.0", -0.0, "-0.0"},
      // What was written before is still read.
      {"0.10000000000000001", 0.1, "0.1"},
      {"2.0000000999999998", 2.0000001, "2.0000001"},
      {"4294967296.0", 4294967296.0, "4294967296"},
  };
  for (const auto& [text, value, written] : cases) {
    SCOPED_TRACE(text);
    const KivData read = Json(text);
    EXPECT_EQ(read, value);
    // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(read.GetDouble()), std::signbit(value.GetDouble()));
    EXPECT_EQ(read.ToText(KivDataFormat::kJson), written);
    EXPECT_EQ(Json(written), value);
  }
  // Numbers beyond the range of a double become infinities, which are written as words.
  EXPECT_EQ(Json("[2.0, 1e400, -1e400]").ToText(KivDataFormat::kJson), "[ 2, Infinity, -Infinity ]");
  // Only numbers: digits in strings and comments stay as they are.
  EXPECT_EQ(Json(R"([-123456789012345678901, "\"99999999999999999999", /* 99999999999999999999 */ 1,
                     '99999999999999999999', {"99999999999999999999": 99999999999999999999}])"),
            Json(R"([-1.23456789012345678901e20, "\"99999999999999999999", 1, "99999999999999999999",
                     {"99999999999999999999": 1e20}])"));
}

// A host may put the whole process in a locale with a decimal comma; numbers in text are still C's.
TEST(KivDataText, NumbersAreTheSameInEveryLocale) {
  // The locale has to stay in force for the whole test, so the object lives until the end.
  const Testing::CommaLocale locale;
  const struct {
    std::string_view text;
    double number;
    // The count includes leading spaces and stops before whatever does not complete a number: "
    // 1.5x" uses 4 characters, and "1e" and "0x" use 1. Where no number starts, both results are
    // 0.
    size_t used;
  } cases[] = {
      {" 1.5x", 1.5, 4},
      {"-2.5e1", -25, 6},
      {"+.5", 0.5, 3},
      {"1,5", 1, 1},
      {"0x1.8p1", 3, 7},
      {"0x", 0, 1},
      {"-inf", -HUGE_VAL, 4},
      {"1e400", HUGE_VAL, 5},
      {"-1e-400", -0.0, 7},
      {"0.001e309", 1e306, 9},
      {"1e", 1, 1},
      {"--1", 0, 0},
      {"", 0, 0},
      {".", 0, 0},
  };
  for (const auto& [text, number, used] : cases) {
    // Starting at 99 exposes a call that leaves the count unset, which a start at 0 would hide in
    // the last rows.
    size_t read = 99;
    EXPECT_EQ(ReadDouble(text, &read), number) << text;
    EXPECT_EQ(read, used) << text;
  }
  EXPECT_TRUE(std::signbit(ReadDouble("-1e-400")));
  EXPECT_TRUE(std::isnan(ReadDouble("nan")));
  EXPECT_EQ(FormatFixed(1234.5678, 2), "1234.57");
  EXPECT_EQ(FormatGeneral(0.000012345, 3), "1.23e-05");

  EXPECT_EQ(KivData("1.5").GetDouble(), 1.5);
  EXPECT_EQ(KivData(" -2.5e1 ").GetDouble(), -25.0);
  // ReadDouble would take the 1, but a string counts as a number only if nothing except space is
  // left over.
  EXPECT_FALSE(KivData("1,5").IsNumber());
  EXPECT_EQ(KivData(1.5).GetString(), "1.5");
  EXPECT_EQ(Xml("<v>1.5</v>").GetMember("v").GetDouble(), 1.5);
  EXPECT_EQ(Json(R"({"v": [1.5, -2.5e-3]})"), Json(R"({"v": [1.5, -0.0025]})"));
  EXPECT_EQ(Json("[1.5]").GetElement(0), 1.5);
  EXPECT_EQ(Json(R"({"v": 0.25})").ToText(KivDataFormat::kJson), R"({ "v": 0.25 })");
}

// Reading JSON leaves the process's locale alone, which another thread is using meanwhile.
TEST(KivDataText, ReadingJsonLeavesTheLocaleAlone) {
  const Testing::CommaLocale locale;
  EXPECT_EQ(Testing::CountPointsDuring([] {
              for (int i = 0; i < 2'000; ++i) ASSERT_EQ(Json("[0.5, 1]").GetElement(0), 0.5);
            }),
            0);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), std::setlocale(LC_ALL, nullptr));
}

TEST(KivDataXml, Reads) {
  // Attributes and child elements share one table, and an element that has attributes loses its
  // text. A repeated name becomes an array, where a null that came first gives way to a table that
  // follows. Only integers that fit 32 bits become numbers; "1.5" and "0x80000000" stay strings.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(<item id="7" name="a b">dropped</item>)", R"({"item": {"id": 7, "name": "a b"}})"},
      {"<l><n>1</n><n>2</n><n/></l>", R"({"l": {"n": [1, 2, null]}})"},
      {R"(<l n="1"><n>x</n></l>)", R"({"l": {"n": [1, "x"]}})"},
      {R"(<l><n/><n a="1"/><n a="2"/></l>)", R"({"l": {"n": [{"a": 1}, {"a": 2}]}})"},
      {R"(<n a=" -0x1f " b="2147483647" c="2147483648" d="1.5" e="+" f="--1" g="0x80000000"/>)",
       R"({"n": {"a": -31, "b": 2147483647, "c": "2147483648", "d": "1.5", "e": 0, "f": "--1", "g": "0x80000000"}})"},
      {"<n>", "null"},
  };
  for (const auto& [xml, json] : cases) EXPECT_EQ(Xml(xml), Json(json)) << xml;
}

TEST(KivDataXml, WritesATableWithOneMember) {
  // An XML document has one root, so a table with two members or an array has no text. Inside it,
  // an array turns into repeated elements, null into an empty element, and a member without a name
  // is left out.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"l": {"n": [1, 2.5], "b": true, "e": null, "": 1, "t": "a<b"}})",
       "<l><b>true</b><e/><n>1</n><n>2.5</n><t>a&lt;b</t></l>"},
      {R"({"a": 1, "b": 2})", ""},
      {"[1]", ""},
  };
  for (const auto& [json, xml] : cases) EXPECT_EQ(Json(json).ToText(KivDataFormat::kXml), xml) << json;
}

TEST(KivDataText, EverythingUpToTheDepthLimitReadsBack) {
  for (const KivDataFormat format : {KivDataFormat::kXml, KivDataFormat::kJson}) {
    KivData value = 1;
    for (int depth = 1; depth <= KivData::kMaxDepth + 1; ++depth) {
      // The exchange leaves value null, so that Member makes a new table around the old value and
      // each round adds exactly one level.
      KivData inner = std::exchange(value, {});
      value.Member("k") = std::move(inner);
      if (depth < KivData::kMaxDepth) continue;
      // At kMaxDepth levels the value must come back whole; with one more it must come back as
      // null, not cut short.
      EXPECT_EQ(KivData::FromText(value.ToText(format), format), depth == KivData::kMaxDepth ? value : KivData());
    }
  }
  // Nesting this deep has to end in null and not in an exhausted stack.
  EXPECT_TRUE(Json(std::string(100'000, '[')).IsNull());

  // Repeated names give each element two levels of the value: one for the element and one for the repetition.
  for (const int elements : {128, 129}) {
    std::string xml = "1";
    // Each round puts the text so far next to a sibling of the same name, which forces an array at
    // that level. 128 rounds give 256 levels and are still read; 129 give 258 and are not.
    for (int i = 0; i < elements; ++i) xml = "<n><n>1</n>" + xml + "</n>";
    const KivData value = Xml(xml);
    EXPECT_EQ(value.IsNull(), elements > 128) << elements;
    // Whatever XML could be read must also survive being stored as JSON, so both readers have to
    // count levels alike.
    EXPECT_EQ(Json(value.ToText(KivDataFormat::kJson)), value) << elements;
  }
}

TEST(KivDataText, AnUnknownFormatHasNoText) {
  // An enum can carry a number that none of its names stands for; both directions then give an
  // empty result.
  EXPECT_TRUE(KivData::FromText("5", KivDataFormat{7}).IsNull());
  EXPECT_EQ(KivData(5).ToText(KivDataFormat{7}), "");
}

}  // namespace
}  // namespace Kiv
