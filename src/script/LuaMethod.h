#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/LuaErrors.h"
#include "script/LuaValue.h"

namespace Kiv::LuaBinder {
namespace Detail {

template <class... T>
struct TypeList {};

template <class Receiver, class Class>
using ReceiverOr = std::conditional_t<std::is_void_v<Receiver>, Class, Receiver>;

// The parameters of a function, with a member's receiver as the first.
template <class Receiver, class Result, class... Parameters>
TypeList<Parameters...> ParametersOf(Result (*)(Parameters...));
template <class Receiver, class Result, class Class, class... Parameters>
TypeList<ReceiverOr<Receiver, Class>&, Parameters...> ParametersOf(Result (Class::*)(Parameters...));
template <class Receiver, class Result, class Class, class... Parameters>
TypeList<ReceiverOr<Receiver, Class>&, Parameters...> ParametersOf(Result (Class::*)(Parameters...) const);

template <class Parameter>
using Stored = decltype(std::declval<LuaArgs&>().Read<Parameter>());

// What was read, as the parameter takes it. An object stays with its holder.
template <class Parameter, class T>
decltype(auto) Pass(T& stored) {
  if constexpr (std::is_lvalue_reference_v<Parameter> && std::is_base_of_v<KivObject, std::decay_t<Parameter>>) {
    return static_cast<Parameter>(stored);
  } else if constexpr (std::is_lvalue_reference_v<Parameter>) {
    return stored;
  } else {
    return std::move(stored);
  }
}

template <auto Function, class... Parameters>
void Invoke(LuaArgs& args, TypeList<Parameters...>) {
  // The braces make the reads happen from left to right.
  std::tuple<Stored<Parameters>...> arguments{args.Read<Parameters>()...};
  const auto call = [](Stored<Parameters>&... stored) -> decltype(auto) {
    return std::invoke(Function, Pass<Parameters>(stored)...);
  };
  using Result = decltype(std::apply(call, arguments));
  if constexpr (std::is_void_v<Result>) {
    std::apply(call, arguments);
  } else if constexpr (std::is_same_v<std::decay_t<Result>, KivData>) {
    // A copy, because a finaliser that runs during the push could change the object's own.
    args.Push(KivData(std::apply(call, arguments)));
  } else {
    args.Push(std::apply(call, arguments));
  }
}

template <auto Function, class Receiver>
int Entry(lua_State* L) {
  LuaArgs args(L);
  Invoke<Function>(args, decltype(ParametersOf<Receiver>(Function))());
  return args.GetResultCount();
}

}  // namespace Detail

/// The script function for a member or a free function. It reads the receiver and every parameter through LuaValue,
/// holds the objects among them, makes the call and pushes the result. A C++ exception becomes a script error.
///
///     Def("SetAlpha", Method<&UIObject::SetAlpha>)
///
/// The receiver is checked as the class that declares the member, unless `Receiver` names one derived from that. A
/// function with a `LuaArgs&` as its last parameter reads the remaining arguments and pushes its results by itself.
template <auto Function, class Receiver = void>
inline constexpr lua_CFunction Method = Protected<Detail::Entry<Function, Receiver>>;

}  // namespace Kiv::LuaBinder
