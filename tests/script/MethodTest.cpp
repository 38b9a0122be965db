/*
 * Tests how Method wraps native functions for scripts: arguments are read by parameter type, the
 * function runs, and its results are pushed. Small functions such as Echo isolate one conversion
 * each, and ExpectAll compares script expressions with their printed results or errors. The later
 * tests cover which receivers are accepted, how long objects are held and what becomes of
 * exceptions.
 */
#include <stdexcept>

#include "ScriptFixture.h"

namespace Kiv {
namespace {

using namespace LuaBinder;
using MethodTest = ScriptFixture;

// It needs no enumerators: a script number is limited to the range of the underlying type, so
// mode(256) gives 255.
enum class Mode : uint8_t {};

// Returning the argument unchanged tests reading and pushing of a type with one binding.
template <class T>
T Echo(T value) {
  return value;
}

// The tuple becomes three results. An optional parameter that does not match uses up no argument:
// for ('a', '1') the flag is absent, 'a' becomes the text, and the string '1' is not taken as a
// number.
std::tuple<bool, std::string_view, std::optional<int32_t>> Options(std::optional<bool> flag, std::string_view text,
                                                                   std::optional<int32_t> number) {
  return {flag.value_or(true), text, number};
}

// LuaArgs takes over after the typed parameters, so the function reads the count itself and
// decides how many results to push.
void Spread(const Shape& shape, LuaArgs& args) {
  for (int count = args.Read<uint8_t>(); count > 0; --count) args.Push(shape.GetAlpha());
}

// The script function runs before the objects are used, so it can drop the script's references to
// them first.
std::string UseAfter(Shape& receiver, const std::optional<RefPtr<Box>>& other, const LuaRef& function) {
  LuaCaller(function).Call();
  return receiver.GetName() + (other ? (*other)->GetName() : "");
}

void Throw(const std::string& text) { throw std::runtime_error(text); }

TEST_F(MethodTest, ReadsAndPushesEveryKindOfValue) {
  Define({Def("byte", Method<&Echo<uint8_t>>), Def("int", Method<&Echo<int32_t>>), Def("uint", Method<&Echo<uint32_t>>),
          Def("size", Method<&Echo<uint64_t>>), Def("mode", Method<&Echo<Mode>>), Def("bool", Method<&Echo<bool>>),
          Def("float", Method<&Echo<float>>), Def("text", Method<&Echo<std::string>>),
          Def("point", Method<&Echo<KivPoint>>), Def("extent", Method<&Echo<KivSize>>),
          Def("func", Method<&Echo<LuaRef>>), Def("shape", Method<&Echo<const Shape*>>),
          Def("options", Method<&Options>), Def("spread", Method<&Spread>)});
  // Coordinates are cut to whole numbers, numeric strings are accepted and 2^40 is limited to
  // 2147483647.
  Run("box = Box() box:SetRect(1, 2.9, '3', 2^40) box:SetID(12)");
  // Numbers out of range go to the nearest limit instead of wrapping, and NaN becomes 0. Truth
  // follows Lua, so 0 and '' are true. The last case shows that all arguments are converted before
  // the method runs: a bad fourth one leaves the rectangle as it was.
  ExpectAll({
      {"byte(300), byte(-5), byte(7.9), byte('12.5'), mode(256)", "255, 0, 7, 12, 255"},
      {"int(-3.9), int(1e300), int(-1/0), int(0/0)", "-3, 2147483647, -2147483648, 0"},
      {"uint(0xFFFFFFFF), uint(-1), uint(1 << 40), size(1e300)", "4294967295, 0, 4294967295, 9223372036854775807"},
      {"bool(0), bool(''), bool(false), bool()", "true, true, false, false"},
      {"float(2), float('0.5'), float(1e300)", "2.0, 0.5, inf"},
      {"#text('a\\0b'), box:GetID()", "1, 12"},
      {"box:GetRect()", "1, 2, 3, 2147483647"},
      {"point(1.7, -2.2)", "1, -2"},
      {"extent(3, 4)", "3, 4"},
      {"func(print) == print, shape(box) == box", "true, true"},
      {"options(false, 'a', 1)", "false, a, 1"},
      {"options('a', '1')", "true, a, nil"},
      {"spread(box, 2)", "255, 255"},
      {"box:SetAlpha(1)", ""},
      {"int({})", EndsWith("bad argument #1 to 'int' (number expected, got table)")},
      {"point(1)", EndsWith("bad argument #2 to 'point' (number expected, got no value)")},
      {"text()", EndsWith("(string expected, got no value)")},
      {"func(1)", EndsWith("(function expected, got number)")},
      {"shape(nil)", EndsWith("(Shape expected, got nil)")},
      {"pcall(box.SetRect, box, 5, 6, 7, {}), box:GetRect()", "false, 1, 2, 3, 2147483647"},
  });
}

TEST_F(MethodTest, MayNarrowTheReceiver) {
  // The second template argument demands a Box although GetAlpha belongs to Shape.
  Define({Def("BoxAlpha", Method<&Shape::GetAlpha, Box>)});
  ExpectAll({{"BoxAlpha(Box())", "255"}, {"BoxAlpha(Shape())", HasSubstr("Box expected")}});
}

TEST_F(MethodTest, HoldsItsObjectsForTheCall) {
  Define({Def("UseAfter", Method<&UseAfter>)});
  Run("a, b = Box(), Box() a:SetID('a') b:SetID('b')");
  // The third argument fails after both objects were read, and their holds must be released on
  // this path too, or the final count would not be 0.
  EXPECT_THAT(Evaluate("UseAfter(a, b, 'no function')"), HasSubstr("function expected"));
  // Calling __gc by hand gives up the script's references during the call. The names can still be
  // read only because the call holds both objects.
  EXPECT_EQ(Evaluate("UseAfter(a, b, function() a:__gc() b:__gc() end)"), "ab");
  EXPECT_EQ(Shape::live_count, 0);
}

TEST_F(MethodTest, TurnsAnExceptionIntoAScriptError) {
  Define({Def("Throw", Method<&Throw>)});
  // The text of the exception becomes the error value as it is, with no position added.
  EXPECT_EQ(Evaluate("pcall(Throw, 'out of luck')"), "false, out of luck");
}

}  // namespace
}  // namespace Kiv
