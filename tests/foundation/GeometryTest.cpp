/*
 * Checks intersection and union of rectangles given as left, top, right and bottom edges,
 * including touching, empty and inverted ones.
 */
#include "foundation/Geometry.h"

#include "support/Test.h"

namespace Kiv {
namespace {

TEST(KivRect, IntersectsAndUnites) {
  const struct {
    KivRect a, b, intersection, both;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 30}, {5, 5, 10, 10}, {0, 0, 20, 30}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},  // Touching.
      {{0, 0, 0, 5}, {2, 2, 4, 4}, {}, {2, 2, 4, 4}},         // One is empty.
      {{1, 1, 1, 5}, {2, 2, 4, 2}, {}, {}},                   // Both are.
      {{9, 9, 1, 1}, {8, 8, 2, 2}, {}, {}},                   // Inside out.
  };
  // An empty rectangle adds nothing to a union, whichever side it is on: {0, 0, 0, 5} has no
  // width, so the other one comes back unchanged.
  for (const auto& [a, b, intersection, both] : cases) {
    EXPECT_EQ(KivRect::Intersect(a, b), intersection);
    EXPECT_EQ(KivRect::Union(a, b), both);
    EXPECT_EQ(KivRect::Union(b, a), both);
  }
}

}  // namespace
}  // namespace Kiv
