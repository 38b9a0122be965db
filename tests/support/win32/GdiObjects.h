#pragma once

#include <cstdint>

namespace Kiv::Testing {

/// The GDI objects that the process holds, stock objects included. Windows counts them itself; Wine counts none, so
/// there the entries in use of the handle table that it shares with the process are counted.
int64_t CountGdiObjects();

}  // namespace Kiv::Testing
