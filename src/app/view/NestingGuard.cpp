#include "app/view/NestingGuard.h"

#include "app/view/View.h"
#include "foundation/HostCallbackSlot.h"
#include "platform/Stack.h"

namespace Kiv {
namespace {

// Enough for a handler at the bottom of the deepest tree to walk all of it again. It is also reached before Lua's own
// limit on nested calls, which would end only one branch of a loop at a time.
constexpr int kBudget = 3 * View::kMaxDepth;

int spent = 0;
bool exhausted = false;

}  // namespace

NestingGuard::NestingGuard(Cost cost) : cost_(cost) {
  if (!exhausted && (spent + cost_ > kBudget || Platform::IsStackLow())) {
    exhausted = true;
    InvokeHostCallback("Events are nested too deeply; the rest of them are dropped.");
  }
  spent += cost_;
}

NestingGuard::~NestingGuard() {
  spent -= cost_;
  if (spent == 0) exhausted = false;
}

NestingGuard::operator bool() const { return !exhausted; }

}  // namespace Kiv
