#include <kiv/storage.h>

#include "foundation/Export.h"
#include "net/storage/DefaultDBStub.h"
#include "net/storage/HttpCache.h"
#include "net/storage/Storage.h"

using namespace Kiv;

void SetStoragePath(const char* storage_folder, const char* cache_folder) {
  Guarded([&] {
    if (storage_folder) Storage::Instance().SetFolder(storage_folder);
    if (cache_folder) HttpCache::Instance().SetFolder(cache_folder);
  });
}

void AttachDBStub(const DBStub* stub) {
  Guarded([&] {
    const DBStub& attached = stub ? *stub : DefaultDBStub::GetStub();
    const DefaultDBStub::LockWait lock_wait;  // Readying the two files is one wait, as it is one call.
    Storage::Instance().Attach(attached);
    HttpCache::Instance().Attach(attached);
  });
}

void DetachDBStub() {
  Guarded([] {
    Storage::Instance().Detach();
    HttpCache::Instance().Detach();
  });
}
