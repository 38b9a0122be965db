#include <kiv/script_tables.h>
#include <kiv/storage.h>

#include "bindings/ScriptTables.h"
#include "foundation/Export.h"
#include "foundation/ThreadSyncHelper.h"

using namespace Kiv;

bool kivInitHttp(lua_State* L) {
  if (!L) return false;
  return Guarded([&] {
    Bindings::RegisterNet(L);
    return ThreadSyncHelper::Init();
  });
}

void kivInitStorage(lua_State* L) {
  if (!L) return;
  Guarded([&] {
    Bindings::RegisterStorage(L);
    AttachDBStub(nullptr);
  });
}
