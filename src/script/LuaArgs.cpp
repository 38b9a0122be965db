#include "script/LuaArgs.h"

#include <algorithm>
#include <cmath>

namespace Kiv {

int64_t CheckClampedInteger(lua_State* L, int index, int64_t max, int64_t min) {
  int is_integer = 0;
  int64_t integer = lua_tointegerx(L, index, &is_integer);
  if (!is_integer) {
    const double number = luaL_checknumber(L, index);
    if (number >= static_cast<double>(max)) return max;
    if (number <= static_cast<double>(min)) return min;
    integer = std::isnan(number) ? 0 : static_cast<int64_t>(number);
  }
  return std::clamp(integer, min, max);
}

}  // namespace Kiv
