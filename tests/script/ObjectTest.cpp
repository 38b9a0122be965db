/*
 * Exercises how native objects appear in Lua as userdata: identity, fields set by scripts,
 * lifetime, class checks and finalisers. An object is pushed from native code or made by a script,
 * and methods check the class of the userdata they get. Many tests run collectgarbage to force a
 * lifetime step at a known point, and Shape::live_count tells whether the native object is gone.
 */
#include "ScriptFixture.h"

namespace Kiv {
namespace {

using namespace LuaBinder;
using Testing::SetGlobal;
using ObjectTest = ScriptFixture;

// Does not keep the shape alive, so the userdata alone decides how long it lives.
WeakPtr<Shape> remembered;
void Remember(Shape* shape) { remembered = shape; }
Shape* Recall() { return remembered.get(); }

TEST_F(ObjectTest, IsOneUserdataWhoseFieldsLastAsLongAsItDoes) {
  const auto box = MakeRef<Box>();
  SetGlobal(L, "a", box);
  // A number key is turned into text, so a[2] is read back as b['2']. The GetAlpha set here hides
  // the class method for this object only; a new Box still answers 255.
  Run("a.x = 1 a[2] = 'two' a.GetAlpha = function() return 'own' end");
  SetGlobal(L, "b", box);
  EXPECT_EQ(Evaluate("rawequal(a, b), b.x, b['2'], b.y, b:GetAlpha(), Box():GetAlpha()"),
            "true, 1, two, nil, own, 255");
  EXPECT_THAT(Evaluate("a[{}]"), HasSubstr("string expected, got table"));

  // Native code still holds the box, so only its userdata dies, and the fields die with it. The
  // next push makes a fresh one.
  Run("a, b = nil collectgarbage()");
  SetGlobal(L, "a", box);
  EXPECT_EQ(Evaluate("a.x, a:GetType()"), "nil, Box");
}

TEST_F(ObjectTest, LivesAsLongAsItsUserdata) {
  Run("box = Box() collectgarbage()");
  EXPECT_EQ(Shape::live_count, 1);
  Run("box = nil collectgarbage()");
  EXPECT_EQ(Shape::live_count, 0);
}

TEST_F(ObjectTest, OfAnUnregisteredClassIsNotPushed) {
  state->Run([](lua_State* thread) {
    // Nothing reaches the stack on failure, so a caller must look at the result before using the
    // top value.
    EXPECT_FALSE(PushObject(thread, MakeRef<Shape>("Unknown").get()));
    EXPECT_EQ(lua_gettop(thread), 0);
  });
}

TEST_F(ObjectTest, IsCheckedByClass) {
  // Loner names no base class, so it fails even the check for Object. A Shape passed where a Box
  // is needed fails too, while a Box passes as a Shape.
  RegisterClassMetatable(L, "Loner", [](const ClassScope&) {});
  SetGlobal(L, "loner", MakeRef<Shape>("Loner"));
  Run("box, shape = Box(), Shape() light = debug.upvalueid(function() return box end, 1)");
  ExpectAll({
      {"shape.GetAlpha(box)", "255"},
      {"box.GetRect(shape)", EndsWith("bad argument #1 to 'GetRect' (Box expected, got userdata)")},
      {"box.GetID(loner)", EndsWith("(Object expected, got userdata)")},
      {"box.GetAlpha({})", EndsWith("(Shape expected, got table)")},
      {"box.GetAlpha(light)", EndsWith("(Shape expected, got userdata)")},
      {"box.GetAlpha()", EndsWith("(Shape expected, got no value)")},
      {"box.GetType(1)", EndsWith("(userdata expected, got number)")},
      {"box.GetType(light)", EndsWith("(userdata has no metatable)")},
  });
}

TEST_F(ObjectTest, SurvivesAScriptThatRewritesItsMetatable) {
  const auto box = MakeRef<Box>();
  SetGlobal(L, "box", box);
  // Forges the class data of shape, swaps shape into the cache entry of box, and lets the
  // finaliser of box's metatable run on a plain table. The pushes below must still yield a Box,
  // and shape must still not pass for one.
  Run(R"(shape = Shape()
         getmetatable(shape).__base.Box = true
         getmetatable(shape).GetRect = box.GetRect
         local cache = box.__kivuserdata
         for key, value in pairs(cache) do if value == box then cache[key] = shape end end
         setmetatable({}, getmetatable(box))
         collectgarbage())");
  SetGlobal(L, "again", box);
  Run("getmetatable(box).__kivuserdata = 1 getmetatable(box).__base = 2");
  SetGlobal(L, "third", box);
  ExpectAll({
      {"shape:GetRect()", HasSubstr("Box expected, got userdata")},
      {"again:GetType(), third:GetType()", "Box, Box"},
      {"box.__index(1, 'x')", HasSubstr("userdata expected, got number")},
      {"box.__newindex({}, 'x', 1)", HasSubstr("userdata expected, got table")},
  });
}

TEST_F(ObjectTest, IsReleasedOnceHoweverOftenItsFinaliserIsCalled) {
  const auto box = MakeRef<Box>();
  SetGlobal(L, "box", box);
  // Repeated calls, a table and a missing argument must not release the native object again.
  Run("box:GetAlpha() box:__gc() box:__gc() box.__gc({}) box.__gc() collectgarbage()");
  EXPECT_THAT(Evaluate("box:GetAlpha()"), HasSubstr("Shape expected, got userdata"));
  EXPECT_THAT(Evaluate("box:GetType()"), HasSubstr("expect 'kivobject'"));
  // The native box is still alive, so pushing it again gives a working userdata in place of the
  // finalised one.
  SetGlobal(L, "box", box);
  EXPECT_EQ(Evaluate("box:GetAlpha()"), "255");
}

TEST_F(ObjectTest, CanBePushedWhileItsOldUserdataAwaitsItsFinaliser) {
  Define({Def("Remember", Method<&Remember>), Def("Recall", Method<&Recall>)});
  // Lua runs finalisers in reverse order of their marking, so the later table's runs before the
  // box's own. At that moment Recall still finds the shape and pushes it anew; old is finalised
  // afterwards and no longer works, while new does.
  Run(R"(do
           local box = Box()
           Remember(box)
           setmetatable({}, {__gc = function() old, new = box, Recall() end})
         end
         collectgarbage() collectgarbage())");
  EXPECT_EQ(Evaluate("new:GetAlpha(), rawequal(new, Recall()), (pcall(old.GetAlpha, old))"), "255, true, false");
}

LuaRef kept;
void Keep(Shape&, const KeptFunction& function) { kept = function.function; }

// A value kept for an object lives as long as the object's userdata. That is held for native code while native code
// holds the object too; the end of each collection notices a hold that native code took up by itself.
TEST_F(ObjectTest, KeepsWhatItWasGivenForAsLongAsItIsHeld) {
  Define({Def("Keep", Method<&Keep>)});
  // The function refers to the box and is kept for the box, a cycle that must not keep both alive
  // forever.
  Run("local b = Box() box = b Keep(b, function() return b:GetAlpha() end)");
  RefPtr<Shape> native;
  state->Run([&](lua_State* thread) {
    lua_getglobal(thread, "box");
    native = static_cast<Shape*>(ToObject(thread, -1));
  });
  // The first collection has to come before box is cleared: at its end the reference in native is
  // noticed and the userdata is held.
  Run("collectgarbage() box = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(LuaCaller(kept).CallForResult(), KivData(255));

  native = nullptr;
  // With native gone the cycle has no outside holder, and the function goes together with the
  // object.
  Run("collectgarbage() collectgarbage()");
  EXPECT_EQ(Shape::live_count, 0);
  EXPECT_TRUE(kept.IsEmpty());
  EXPECT_FALSE(LuaCaller(kept).CanCall());
  // kept lives at file scope and would otherwise carry its reference into later tests.
  kept = {};
}

TEST_F(ObjectTest, AClassMayBorrowTheMethodsOfAnother) {
  RegisterClassMetatable(L, "Extra", [](const ClassScope& scope) { scope[{DefValue("a", 1), DefValue("b", 1)}]; });
  RegisterClassMetatable(L, "Borrower", [](const ClassScope& scope) {
    scope[{Def("__index", [](lua_State* thread) { return ObjectIndexWith(thread, "Extra"); }), DefValue("b", 2),
           DefValue("c", 2)}];
  });
  SetGlobal(L, "object", MakeRef<Shape>("Borrower"));
  Run("object.a = 0");
  // Lookup order: the object's own field gives a = 0, then Extra gives b = 1 ahead of Borrower's
  // 2, then the class itself gives c = 2.
  EXPECT_EQ(Evaluate("object.a, object.b, object.c, object.d"), "0, 1, 2, nil");
}

}  // namespace
}  // namespace Kiv
