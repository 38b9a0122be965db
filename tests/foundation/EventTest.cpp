/*
 * Checks the order, duplicates, changes in mid-raise and lifetimes of event connections. Listeners
 * append letters to one shared trace, so comparing a string shows who was called and in what
 * order. The fixture empties the trace after each raise, so an expectation sees that raise alone.
 */
#include "foundation/Event.h"

#include <functional>
#include <memory>

#include "support/Test.h"

namespace Kiv {
namespace {

struct Sender final : RefCounted {
  void Fire() { fired.Raise(this); }

  Event<Sender*> fired;
};

// Writes its letter into a trace when it is called, then does its action.
template <class Base>
struct BasicListener final : Base {
  BasicListener(char letter, std::string& trace) : letter(letter), trace(trace) {}

  void OnFired(Sender*) {
    if (action) action();
    // Comes after the action, so the listener's members are read even when the action has released
    // it.
    trace += letter;
  }
  void OnFiredToo() { trace += '+'; }

  char letter;
  std::string& trace;
  std::function<void()> action;
};
using Listener = BasicListener<Weakable>;
using CountedListener = BasicListener<RefCounted>;

class EventTest : public testing::Test {
 protected:
  void Connect(Listener& listener) { sender_->fired.Connect<&Listener::OnFired>(&listener); }
  void Disconnect(Listener& listener) { sender_->fired.Disconnect<&Listener::OnFired>(&listener); }

  std::string Fire() {
    sender_->Fire();
    return std::exchange(trace_, {});
  }

  RefPtr<Sender> sender_ = MakeRef<Sender>();
  // Declared before the listeners, which keep a reference to it.
  std::string trace_;
  Listener a_{'a', trace_};
  Listener b_{'b', trace_};
  Listener c_{'c', trace_};
};

TEST_F(EventTest, CallsEachPairOnceInOrderOfConnection) {
  Connect(b_);
  Connect(a_);
  sender_->fired.Connect<&Listener::OnFiredToo>(&b_);
  // A repeated pair adds no call and keeps its first place, or the trace would be "ba+b" or "a+b".
  Connect(b_);
  EXPECT_EQ(Fire(), "ba+");

  Disconnect(b_);
  Disconnect(c_);
  EXPECT_EQ(Fire(), "a+");
}

TEST_F(EventTest, ChangesDuringARaiseCountFromTheNextOne) {
  Connect(a_);
  Connect(b_);
  // The action runs in both raises, but by the second b_ is already gone and c_ connected.
  a_.action = [&] {
    Disconnect(b_);
    Connect(c_);
  };
  EXPECT_EQ(Fire(), "ab");
  EXPECT_EQ(Fire(), "ac");
}

TEST_F(EventTest, ADestroyedListenerIsNeverCalled) {
  auto doomed = std::make_unique<Listener>('x', trace_);
  Connect(a_);
  Connect(*doomed);
  // Unlike a disconnected listener, a destroyed one is skipped even in the raise under way.
  a_.action = [&] { doomed.reset(); };
  EXPECT_EQ(Fire(), "a");

  doomed = std::make_unique<Listener>('y', trace_);
  Connect(*doomed);
  Disconnect(a_);
  EXPECT_TRUE(sender_->fired.HasListeners());
  doomed.reset();
  EXPECT_FALSE(sender_->fired.HasListeners());
}

TEST_F(EventTest, SenderAndTargetOutliveTheListenerThatReleasesThem) {
  auto target = MakeRef<CountedListener>('t', trace_);
  const WeakPtr<Sender> sender = sender_;
  sender_->fired.Connect<&CountedListener::OnFired>(target.get());
  Connect(b_);
  // Drops the test's own references in mid-raise, so sender_ is null afterwards and Fire cannot be
  // called again.
  target->action = [&] {
    target = nullptr;
    sender_ = nullptr;
  };
  b_.action = [&] { EXPECT_TRUE(sender); };

  EXPECT_EQ(Fire(), "tb");
  EXPECT_FALSE(sender);
}

void Increment(int& count) { ++count; }

TEST(Event, CallsFreeFunctions) {
  Event<int&> event;
  int count = 0;
  event.Connect<&Increment>();
  event.Connect<&Increment>();
  event.Raise(count);
  event.Disconnect<&Increment>();
  event.Raise(count);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace Kiv
