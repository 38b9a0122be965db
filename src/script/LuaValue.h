#pragma once

#include <algorithm>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "foundation/Geometry.h"
#include "script/LuaArgs.h"
#include "script/LuaKivData.h"
#include "script/LuaObject.h"
#include "script/LuaRef.h"

// The types that every binding and every call into a script can use. See LuaValue in LuaArgs.h.
namespace Kiv {

/// Anything but nil, false and an absent argument is true.
template <>
struct LuaValue<bool> {
  static constexpr int kType = LUA_TBOOLEAN;
  static bool Read(LuaArgs& args) { return lua_toboolean(args.GetState(), args.Next()); }
  static void Push(LuaArgs& args, bool value) { lua_pushboolean(args.AddResult(), value); }
};

/// An integer is clamped to the range of its type.
template <std::integral T>
struct LuaValue<T> {
  static constexpr int kType = LUA_TNUMBER;
  static T Read(LuaArgs& args) {
    constexpr auto kMax = static_cast<int64_t>(std::min<uint64_t>(std::numeric_limits<T>::max(), LUA_MAXINTEGER));
    return static_cast<T>(CheckClampedInteger(args.GetState(), args.Next(), kMax, std::numeric_limits<T>::min()));
  }
  static void Push(LuaArgs& args, T value) { lua_pushinteger(args.AddResult(), static_cast<lua_Integer>(value)); }
};

/// An enumeration is its underlying integer, so it may arrive with a value that has no name.
template <class T>
requires std::is_enum_v<T>
struct LuaValue<T> {
  using Integer = std::underlying_type_t<T>;
  static constexpr int kType = LUA_TNUMBER;
  static T Read(LuaArgs& args) { return static_cast<T>(args.Read<Integer>()); }
  static void Push(LuaArgs& args, T value) { args.Push(static_cast<Integer>(value)); }
};

template <std::floating_point T>
struct LuaValue<T> {
  static constexpr int kType = LUA_TNUMBER;
  static T Read(LuaArgs& args) { return static_cast<T>(luaL_checknumber(args.GetState(), args.Next())); }
  static void Push(LuaArgs& args, T value) { lua_pushnumber(args.AddResult(), value); }
};

/// A text ends at its first NUL. One that was read stays valid for the call. A null pointer is pushed as nil.
template <>
struct LuaValue<const char*> {
  static constexpr int kType = LUA_TSTRING;
  static const char* Read(LuaArgs& args) { return luaL_checkstring(args.GetState(), args.Next()); }
  static void Push(LuaArgs& args, const char* text) { lua_pushstring(args.AddResult(), text); }
};

template <class T>
requires std::same_as<T, std::string> || std::same_as<T, std::string_view>
struct LuaValue<T> {
  static constexpr int kType = LUA_TSTRING;
  static T Read(LuaArgs& args) { return args.Read<const char*>(); }
  static void Push(LuaArgs& args, std::string_view text) {
    lua_pushlstring(args.AddResult(), text.data(), std::min(text.find('\0'), text.size()));
  }
};

template <>
struct LuaValue<KivPoint> {
  static constexpr int kType = LUA_TNUMBER;
  static KivPoint Read(LuaArgs& args) { return {args.Read<int32_t>(), args.Read<int32_t>()}; }
  static void Push(LuaArgs& args, KivPoint point) { args.Push(point.x, point.y); }
};

template <>
struct LuaValue<KivSize> {
  static constexpr int kType = LUA_TNUMBER;
  static KivSize Read(LuaArgs& args) { return {args.Read<int32_t>(), args.Read<int32_t>()}; }
  static void Push(LuaArgs& args, KivSize size) { args.Push(size.width, size.height); }
};

template <>
struct LuaValue<KivRect> {
  static constexpr int kType = LUA_TNUMBER;
  static KivRect Read(LuaArgs& args) {
    return {args.Read<int32_t>(), args.Read<int32_t>(), args.Read<int32_t>(), args.Read<int32_t>()};
  }
  static void Push(LuaArgs& args, KivRect rect) { args.Push(rect.left, rect.top, rect.right, rect.bottom); }
};

template <>
struct LuaValue<KivData> {
  static KivData Read(LuaArgs& args) { return LuaToKivData(args.GetState(), args.Next()); }
  static void Push(LuaArgs& args, const KivData& value) { PushKivData(args.AddResult(), value); }
};

/// As an argument, a function.
template <>
struct LuaValue<LuaRef> {
  static constexpr int kType = LUA_TFUNCTION;
  static LuaRef Read(LuaArgs& args) {
    luaL_checktype(args.GetState(), args.GetIndex(), LUA_TFUNCTION);
    return LuaRef(args.GetState(), args.Next());
  }
  static void Push(LuaArgs& args, const LuaRef& value) {
    if (!value.Push(args.AddResult())) lua_pushnil(args.GetState());
  }
};

/// As an argument, a function that the receiver keeps for one of its events, in its userdata (see KeepValue).
struct KeptFunction {
  LuaRef function;
};

template <>
struct LuaValue<KeptFunction> {
  static constexpr int kType = LUA_TFUNCTION;
  static KeptFunction Read(LuaArgs& args) {
    luaL_checktype(args.GetState(), args.GetIndex(), LUA_TFUNCTION);
    return {LuaRef::KeptBy(args.GetState(), args.Next(), 1)};
  }
};

/// An object argument. It is never null, and is held for the call. Afterwards native code may hold it, or no longer,
/// which decides how its userdata is held (see HoldingWatch).
template <class T>
class Held {
 public:
  Held(T& object, lua_State* L) : object_(&object), L_(L), watch_(object) {}
  Held(Held&& other) noexcept = default;
  Held& operator=(Held&&) = delete;
  ~Held() {
    if (object_) watch_.Settle(L_, *object_, 1);
  }

  operator T&() const { return *object_; }
  operator T*() const { return object_.get(); }
  operator RefPtr<T>() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_.get(); }

 private:
  RefPtr<T> object_;
  lua_State* L_;
  HoldingWatch watch_;
};

/// How an argument or receiver of class T is found. Specialise it for classes that scripts reach through another.
template <class T>
struct ObjectArg {
  static T& Check(lua_State* L, int index) { return CheckObjectArg<T>(L, index); }
};

/// An object, whether by reference, pointer or RefPtr. Null, and an object of no script class, are pushed as nil.
template <std::derived_from<KivObject> T>
struct LuaValue<T> {
  static constexpr int kType = LUA_TUSERDATA;
  static Held<T> Read(LuaArgs& args) {
    return Held<T>(ObjectArg<T>::Check(args.GetState(), args.Next()), args.GetState());
  }
  static void Push(LuaArgs& args, const T& object) { Push(args, &object); }
  static void Push(LuaArgs& args, const RefPtr<T>& object) { Push(args, object.get()); }
  static void Push(LuaArgs& args, const T* object) { PushObjectOrNil(args.AddResult(), const_cast<T*>(object)); }
};

template <std::derived_from<KivObject> T>
struct LuaValue<T*> : LuaValue<std::remove_const_t<T>> {};

template <std::derived_from<KivObject> T>
struct LuaValue<RefPtr<T>> : LuaValue<T> {
  static RefPtr<T> Read(LuaArgs& args) { return LuaValue<T>::Read(args); }
};

template <>
struct LuaValue<std::nullptr_t> {
  static void Push(LuaArgs& args, std::nullptr_t) { lua_pushnil(args.AddResult()); }
};

/// An optional argument is read only if its Lua type is T's; otherwise the cursor stays. No result is pushed as nil.
template <class T>
struct LuaValue<std::optional<T>> {
  static auto Read(LuaArgs& args) {
    return args.IsType(LuaValue<T>::kType) ? std::optional(args.Read<T>()) : std::nullopt;
  }
  static void Push(LuaArgs& args, const std::optional<T>& value) { value ? args.Push(*value) : args.Push(nullptr); }
};

/// Several results.
template <class... T>
struct LuaValue<std::tuple<T...>> {
  static void Push(LuaArgs& args, const std::tuple<T...>& values) {
    std::apply([&](const T&... value) { args.Push(value...); }, values);
  }
};

/// These two parameters take no argument: they give a binding the calling thread, and the cursor itself.
template <>
struct LuaValue<lua_State*> {
  static lua_State* Read(LuaArgs& args) { return args.GetState(); }
};

template <>
struct LuaValue<LuaArgs> {
  static LuaArgs& Read(LuaArgs& args) { return args; }
};

}  // namespace Kiv
