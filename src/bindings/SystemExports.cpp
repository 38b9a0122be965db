#include <kiv/script_tables.h>

#include "bindings/SystemTables.h"

void kivInitSystem(lua_State* L) {
  if (L) Kiv::Bindings::RegisterSystem(L);
}
