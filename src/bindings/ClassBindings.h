#pragma once

#include <cstdint>

#include "app/Application.h"
#include "foundation/RefPtr.h"
#include "script/LuaBinder.h"
#include "script/LuaMethod.h"
#include "script/LuaValue.h"

// The class callbacks: each records its class's name, adds what its script base classes have, then its own methods,
// and last registers its constructor, if it has one.
namespace Kiv::Bindings {

/// The platform version that this runtime is, and the lowest that it still runs packages for.
inline constexpr int32_t kPlatformVersion = 7;
inline constexpr int32_t kMinPlatformVersion = 2;

/// Adds the methods of "Object" to a class, which is what every script class but "HttpRequest" starts from.
void DescribeObject(const LuaBinder::ClassScope& scope);
/// Adds "Object" and "UIObject", and lets the class pass where those are expected.
void DescribeUIObject(const LuaBinder::ClassScope& scope);

void DescribeView(const LuaBinder::ClassScope& scope);
void DescribeImage(const LuaBinder::ClassScope& scope);
void DescribeText(const LuaBinder::ClassScope& scope);
void DescribeTextBox(const LuaBinder::ClassScope& scope);
void DescribeCanvas(const LuaBinder::ClassScope& scope);
void DescribeGradient(const LuaBinder::ClassScope& scope);
void DescribeTexture(const LuaBinder::ClassScope& scope);
void DescribeTemplate(const LuaBinder::ClassScope& scope);
void DescribeTimer(const LuaBinder::ClassScope& scope);
/// One of the four animations of a UI object's alpha, position, rectangle or size.
template <class T>
void DescribeUIAnimation(const LuaBinder::ClassScope& scope);

template <class Button>
void DescribeCheckable(const LuaBinder::ClassScope& scope);
template <class Bar>
void DescribeScrollBar(const LuaBinder::ClassScope& scope);
void DescribeScrollView(const LuaBinder::ClassScope& scope);
void DescribeListView(const LuaBinder::ClassScope& scope);
void DescribeEdit(const LuaBinder::ClassScope& scope);
void DescribeWindow(const LuaBinder::ClassScope& scope);

/// The table "Platform", with the two version numbers.
void RegisterPlatform(lua_State* L);

inline constexpr bool kAutoSized = true;
/// Where constructors go that are global functions.
inline constexpr const char* kGlobals = "";

/// A constructor takes no arguments. Its object belongs to the state's application, and to the script alone.
template <class T, bool kAutoSize = false>
RefPtr<T> Construct(lua_State* L) {
  auto object = MakeRef<T>();
  object->SetApplication(Application::From(L));
  if constexpr (kAutoSize) object->SetAutoSize(true);
  return object;
}

/// Registers the constructor under the class's name in the global table `table`, which is made if need be.
template <class T, bool kAutoSize = false>
void RegisterConstructor(const LuaBinder::ClassScope& scope, const char* table) {
  LuaBinder::LuaNamespace(scope.GetState(), table)[{
      LuaBinder::Def(T::kTypeName, LuaBinder::Method<&Construct<T, kAutoSize>>),
  }];
}

}  // namespace Kiv::Bindings
