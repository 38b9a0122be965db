#pragma once

#include <kiv/storage.h>

namespace Kiv::DefaultDBStub {

/// The built-in table of database functions, over SQLite. Each of them fails cleanly on a null handle.
const DBStub& GetStub();

}  // namespace Kiv::DefaultDBStub
