/*
 * Supplies the shared ground for the script tests: two native classes bound to Lua and a fixture
 * that opens a state with both registered. Tests run chunks and compare results as text, and
 * TearDown closes the state and checks for leaks.
 */
#pragma once

#include "script/LuaCaller.h"
#include "script/LuaMethod.h"
#include "support/HostLog.h"
#include "support/Script.h"
#include "support/Test.h"

namespace Kiv {

/// Two small classes for scripts to work with.
class Shape : public Object {
 public:
  static constexpr const char* kTypeName = "Shape";
  // Counts Box objects too, since they pass through the Shape constructor.
  static inline int live_count = 0;

  explicit Shape(const char* type_name = kTypeName) : Object(type_name) { ++live_count; }
  ~Shape() override { --live_count; }

  uint8_t GetAlpha() const { return alpha_; }
  void SetAlpha(uint8_t alpha) { alpha_ = alpha; }

  static void Describe(const LuaBinder::ClassScope& scope) {
    using namespace LuaBinder;
    // Methods check these names, so a class must list its own name as well as its base.
    scope.AddBaseClass("Object");
    scope.AddBaseClass(kTypeName);
    scope[{Def("GetAlpha", Method<&Shape::GetAlpha>), Def("SetAlpha", Method<&Shape::SetAlpha>),
           Def("GetID", Method<&Object::GetName>), Def("SetID", Method<&Object::SetName>)}];
    // The global with the class name is a function that makes a new object, as in Shape().
    LuaNamespace(scope.GetState())[{Def(kTypeName, Method<&MakeRef<Shape>>)}];
  }

 private:
  uint8_t alpha_ = 255;
};

class Box final : public Shape {
 public:
  static constexpr const char* kTypeName = "Box";

  Box() : Shape(kTypeName) {}

  const KivRect& GetRect() const { return rect_; }
  void SetRect(const KivRect& rect) { rect_ = rect; }

  static void Describe(const LuaBinder::ClassScope& scope) {
    using namespace LuaBinder;
    // Comes first to bring in the base names and methods that Box builds on.
    Shape::Describe(scope);
    scope[{Def("GetRect", Method<&Box::GetRect>), Def("SetRect", Method<&Box::SetRect>)}];
    LuaNamespace(scope.GetState())[{Def(kTypeName, Method<&MakeRef<Box>>)}];
  }

 private:
  KivRect rect_;
};

/// A state with those classes. A test fails if it leaves a value on the stack or an object alive after the state.
class ScriptFixture : public testing::Test {
 protected:
  struct Case {
    const char* expressions;
    testing::Matcher<std::string> result;
  };

  ScriptFixture() {
    LuaBinder::RegisterClassMetatable(L, Shape::kTypeName, Shape::Describe);
    LuaBinder::RegisterClassMetatable(L, Box::kTypeName, Box::Describe);
  }

  void TearDown() override {
    // A test may have closed the state itself, and L then dangles, so the stack is checked only
    // while the state is open.
    if (state->GetLuaState()) {
      EXPECT_EQ(lua_gettop(L), 0);
    }
    state->Close();
    // Counted after closing, because userdata not yet collected keep their objects alive until
    // then.
    EXPECT_EQ(Shape::live_count, 0);
  }

  void Run(std::string_view chunk) { Testing::RunScript(L, chunk); }
  std::string Evaluate(std::string_view expressions) { return Testing::Evaluate(L, expressions); }
  void Define(LuaBinder::LuaScope scope) { LuaBinder::LuaNamespace{L}[scope]; }

  void ExpectAll(std::initializer_list<Case> cases) {
    // Prints the expression when a case fails, since all cases share this line.
    for (const auto& [expressions, result] : cases) EXPECT_THAT(Evaluate(expressions), result) << expressions;
  }

  // Must be declared before L, which is initialised from it.
  const RefPtr<ScriptState> state = MakeRef<ScriptState>();
  lua_State* const L = state->GetLuaState();
};

}  // namespace Kiv
