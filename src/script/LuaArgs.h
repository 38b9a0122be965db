#pragma once

#include <cstdint>
#include <lua.hpp>
#include <type_traits>

namespace Kiv {

/// How a C++ type is read from a script's arguments and pushed to a script. LuaValue.h has the common types, and any
/// layer may specialise it for its own. A specialisation has those of these members that make sense:
///
///     static constexpr int kType;            // The Lua type that announces it as an optional argument.
///     static T Read(LuaArgs& args);          // Or something that converts to T and keeps it valid for the call.
///     static void Push(LuaArgs& args, T value);
template <class T>
struct LuaValue;

/// A cursor over the arguments of a function that Lua called, which also counts the values that it pushes.
class LuaArgs {
 public:
  explicit LuaArgs(lua_State* L) : L_(L) {}

  lua_State* GetState() const { return L_; }

  /// The stack index of the next argument.
  int GetIndex() const { return index_; }
  bool IsType(int type) const { return lua_type(L_, index_) == type; }
  /// Steps over the next argument and returns its index.
  int Next() { return index_++; }

  /// Takes as many arguments as make a T. A bad one raises a script error.
  template <class T>
  decltype(auto) Read() {
    return LuaValue<std::remove_cvref_t<T>>::Read(*this);
  }

  /// Pushes each value as one or several results. Arguments are read first: an absent one's place may be taken now.
  template <class... T>
  void Push(T&&... values) {
    (LuaValue<std::decay_t<T>>::Push(*this, values), ...);
  }

  /// Counts one result, which the caller pushes on the returned state.
  lua_State* AddResult() {
    ++results_;
    return L_;
  }
  int GetResultCount() const { return results_; }

 private:
  int index_ = 1;
  int results_ = 0;
  lua_State* const L_;
};

/// The argument, a number or the text of one, without its fraction and brought into the range. NaN counts as 0.
int64_t CheckClampedInteger(lua_State* L, int index, int64_t max, int64_t min);

}  // namespace Kiv
