#include "platform/Stack.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace Kiv::Platform {
namespace {

uintptr_t FindLowMark() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* bottom = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &bottom, &size);
  pthread_attr_destroy(&attributes);
  return reinterpret_cast<uintptr_t>(bottom) + size / 4;
}

}  // namespace

bool IsStackLow() {
  thread_local const uintptr_t low_mark = FindLowMark();
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < low_mark;
}

}  // namespace Kiv::Platform
