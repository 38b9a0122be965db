/*
 * Shortens the names of common matchers and prints the project's values in failure messages.
 * GoogleTest finds a PrintTo by the namespace of its argument's type, so each overload must stay
 * in the namespace where it stands.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "foundation/Geometry.h"
#include "foundation/KivData.h"

// What every test file starts from: GoogleTest, its common matchers, and readable values in failure messages.
namespace Kiv {

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

inline KivData Json(std::string_view text) { return KivData::FromText(text, KivDataFormat::kJson); }

// A null value is written directly and never reaches ToText.
inline void PrintTo(const KivData& value, std::ostream* out) {
  *out << (value.IsNull() ? "null" : value.ToText(KivDataFormat::kJson));
}

namespace Type {

inline void PrintTo(const KivPoint& point, std::ostream* out) { *out << '(' << point.x << ", " << point.y << ')'; }
inline void PrintTo(const KivSize& size, std::ostream* out) { *out << size.width << 'x' << size.height; }
// Prints the four edges, not a size: a rectangle from (10, 20) that is 5 wide and 6 high gives
// {10, 20, 15, 26}.
inline void PrintTo(const KivRect& rect, std::ostream* out) {
  *out << '{' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << '}';
}

}  // namespace Type
}  // namespace Kiv
