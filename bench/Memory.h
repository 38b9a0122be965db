#pragma once

#include <cstddef>

namespace Kiv::Bench {

/// The bytes that operator new has handed out and not yet taken back, on all threads.
size_t LiveBytes();

}  // namespace Kiv::Bench
