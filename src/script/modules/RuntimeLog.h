#pragma once

namespace Kiv::Module {

/// Writes a line of at most 255 bytes to the host log.
[[gnu::format(printf, 1, 2)]] void RuntimeLogf(const char* format, ...);

/// An address as the log shows it, with "%x".
unsigned LoggedAddress(const void* pointer);

}  // namespace Kiv::Module
