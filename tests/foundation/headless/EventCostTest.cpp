/*
 * Checks that an event is as small as a pointer and allocates when a handler is connected but not
 * when it is raised, with or without handlers.
 */
#include "foundation/Event.h"
#include "support/Test.h"
#include "support/headless/Allocations.h"

namespace Kiv {
namespace {

static_assert(sizeof(Event<int, bool>) == sizeof(void*));

TEST(Event, RaisingAllocatesNothing) {
  struct Sum final : Weakable {
    void Add(int value) { total += value; }
    int total = 0;
  } sum;
  Event<int> event;

  EXPECT_EQ(Testing::CountAllocations([&] { event.Raise(1); }), 0);
  EXPECT_GT(Testing::CountAllocations([&] { event.Connect<&Sum::Add>(&sum); }), 0);
  EXPECT_EQ(Testing::CountAllocations([&] { event.Raise(2); }), 0);
  // The 1 was raised before anything was connected, so only the 2 counts.
  EXPECT_EQ(sum.total, 2);
}

}  // namespace
}  // namespace Kiv
