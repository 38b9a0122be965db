#pragma once

#include <pthread.h>

#include <shared_mutex>

namespace Kiv::Http {

/// std::shared_mutex that also gives back what the threads library made for it. The standard library initialises the
/// lock statically and leaves it at that, while MinGW's threads library makes its parts, two handles and some memory,
/// on first use: a lock that lives as long as one run of the client would keep them when it ends.
class SharedMutex : public std::shared_mutex {
 public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;
  ~SharedMutex() { pthread_rwlock_destroy(static_cast<pthread_rwlock_t*>(native_handle())); }
};

}  // namespace Kiv::Http
