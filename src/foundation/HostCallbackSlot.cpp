/*
 * Keeps a single receiver for the whole process and calls it synchronously, so the text pointer is
 * valid only during the call.
 */
#include "foundation/HostCallbackSlot.h"

namespace Kiv {
namespace {

struct HostCallbackSlot {
  void* context;
  HostCallback function;
} slot;

}  // namespace

void SetHostCallback(void* context, HostCallback function) { slot = {context, function}; }

void InvokeHostCallback(const std::string& text) {
  if (slot.function) slot.function(slot.context, text.c_str());
}

}  // namespace Kiv
