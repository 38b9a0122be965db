/*
 * Checks reference-counted and weak pointers at the moments when an object is being released, and
 * casts by type name. Node runs a callback in its destructor, which lets a test look at the
 * pointers from inside the destruction.
 */
#include <functional>

#include "foundation/Object.h"
#include "support/Test.h"

namespace Kiv {
namespace {

class Node final : public Object {
 public:
  static constexpr const char* kTypeName = "Node";

  Node() : Object(kTypeName) {}
  ~Node() override {
    if (on_destroy) on_destroy(this);
  }

  RefPtr<Node> next;
  std::function<void(Node*)> on_destroy;
};

TEST(RefPtr, CanBeAssignedFromInsideTheObjectThatItReleases) {
  auto node = MakeRef<Node>();
  node->next = MakeRef<Node>();
  const WeakPtr<Node> first = node;
  const WeakPtr<Node> second = node->next;
  Node* seen_by_destructor = nullptr;
  node->on_destroy = [&](Node*) { seen_by_destructor = node.get(); };

  // The source is a member of the object that this releases. The new pointer has to be stored
  // before the old node goes, and the destructor already sees it.
  node = node->next;

  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(seen_by_destructor, second.get());
}

TEST(WeakPtr, CannotReachAnObjectWhoseDestructorIsRunning) {
  auto node = MakeRef<Node>();
  const WeakPtr<Node> earlier = node;
  WeakPtr<Node> later;
  int destroyed = 0;
  node->on_destroy = [&](Node* dying) {
    ++destroyed;
    // Taking and dropping a reference here must not bring the count to zero a second time and
    // destroy the object twice.
    const RefPtr<Node> held_for_a_moment = dying;
    later = dying;
    EXPECT_FALSE(earlier.Lock());
    EXPECT_FALSE(later.Lock());
  };

  node = nullptr;

  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(later);
}

TEST(Object, IsCastByTheTextOfItsTypeName) {
  const auto node = MakeRef<Node>();
  EXPECT_TRUE(node->IsType(std::string("Node")));
  EXPECT_FALSE(node->IsType("node"));
  EXPECT_EQ(ObjectCast<Node>(node.get()), node.get());
  // The cast compares names and ignores inheritance, so not even the base class matches.
  EXPECT_EQ(ObjectCast<Object>(node.get()), nullptr);
}

}  // namespace
}  // namespace Kiv
