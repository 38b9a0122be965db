#pragma once

#include <kiv/module.h>

#include <lua.hpp>
#include <vector>

// RuntimeValue records to and from the Lua stack, for code that Lua called.
namespace Kiv::Module {

/// The value at `index`, whose string or object the caller then owns. A userdata that is not a module's raises an
/// error.
RuntimeValue FromStack(lua_State* L, int index);
/// Pushes exactly one value: nil for a string or object that the state does not know.
void ToStack(lua_State* L, const RuntimeValue& value);

/// Owns a value, so that it is released however the call ends.
class RuntimeValueConverter {
 public:
  /// Nil, for a callback to fill.
  explicit RuntimeValueConverter(lua_State* L) : L_(L), value_{KIV_VALUE_NIL} {}
  RuntimeValueConverter(lua_State* L, int index) : L_(L), value_(FromStack(L, index)) {}
  RuntimeValueConverter(const RuntimeValueConverter&) = delete;
  RuntimeValueConverter& operator=(const RuntimeValueConverter&) = delete;
  ~RuntimeValueConverter();

  RuntimeValue* get() { return &value_; }
  const RuntimeValue* get() const { return &value_; }

  /// Hands the value to the caller, such as a module.
  [[nodiscard]] RuntimeValue Leak();

 private:
  lua_State* const L_;
  RuntimeValue value_;
};

/// The same for an array of values.
class RuntimeValueList {
 public:
  explicit RuntimeValueList(lua_State* L) : L_(L) {}
  RuntimeValueList(RuntimeValueList&&) = default;
  ~RuntimeValueList();

  /// Everything on the stack.
  static RuntimeValueList FromArguments(lua_State* L);

  void Append(int index);

  const RuntimeValue* data() const { return values_.data(); }
  int size() const { return static_cast<int>(values_.size()); }

  /// Hands the values to the caller, in an array that has room for them.
  void LeakInto(RuntimeValue* array);

 private:
  lua_State* const L_;
  std::vector<RuntimeValue> values_;
};

}  // namespace Kiv::Module
