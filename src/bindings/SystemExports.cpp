#include <kiv/script_tables.h>

#include "bindings/SystemTables.h"
#include "foundation/Export.h"

void kivInitSystem(lua_State* L) {
  if (L) Kiv::Guarded([&] { Kiv::Bindings::RegisterSystem(L); });
}
