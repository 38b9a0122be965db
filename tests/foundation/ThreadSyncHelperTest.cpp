/*
 * Checks that work handed over from any thread runs on the UI thread, which here is the thread of
 * the test. Posted work waits for the message loop, while sent work is finished when the call
 * returns.
 */
#include "foundation/ThreadSyncHelper.h"

#include <atomic>
#include <memory>
#include <thread>

#include "support/MessageLoop.h"
#include "support/Test.h"

namespace Kiv {
namespace {

TEST(ThreadSyncHelper, PostedWorkRunsLaterInOrderAndIsFreed) {
  const auto ui_thread = std::this_thread::get_id();
  const auto ran = std::make_shared<std::vector<int>>();
  std::thread([&] {
    EXPECT_TRUE(PostToUiThread(nullptr));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(PostToUiThread([=] { ran->push_back(std::this_thread::get_id() == ui_thread ? i : -1); }));
    }
  }).join();
  EXPECT_THAT(*ran, IsEmpty());

  Testing::RunPending();
  EXPECT_THAT(*ran, ElementsAre(0, 1, 2));
  // Each posted lambda held a copy of the pointer, so a count of 1 shows that they were destroyed.
  EXPECT_EQ(ran.use_count(), 1);
}

TEST(ThreadSyncHelper, SendReturnsWhenTheWorkHasRunOnTheUiThread) {
  const auto send = [ui_thread = std::this_thread::get_id()] {
    std::thread::id ran_on;
    EXPECT_TRUE(SendToUiThread([&] { ran_on = std::this_thread::get_id(); }));
    EXPECT_EQ(ran_on, ui_thread);
  };
  // Called on the UI thread itself, this has to run the work directly, as no loop is running to
  // deliver it.
  send();

  std::atomic<bool> done = false;
  const std::jthread worker([&] {
    send();
    done = true;
  });
  EXPECT_TRUE(Testing::RunUntil([&] { return done.load(); }));
}

}  // namespace
}  // namespace Kiv
