#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Kiv::Platform {

/// A socket of the system, as the event library opens it: a SOCKET on Windows, a descriptor elsewhere.
using NativeSocket = intptr_t;
inline constexpr NativeSocket kNoSocket = -1;

/// One entry of the system's catalog of socket service providers.
struct ProviderRecord;

/// The catalog entry of the system's own TCP/IP provider for address family 2 and that socket type, found by walking
/// the catalog; null when there is none or the catalog cannot be read.
std::shared_ptr<const ProviderRecord> GetBaseProviderInfo(int type);

/// The catalog's entries of address family 2, one line each, or why it could not be read.
struct ProtocolList {
  bool ok = false;
  int result = 0;
  int error = 0;
  std::string lines;
};
ProtocolList LogWSAProtocols();

/// A socket made on that provider (or the system's choice without one), ready for overlapped use; kNoSocket on
/// failure with the system's error code in `error`.
NativeSocket CreateProviderSocket(int family, int type, int protocol, const ProviderRecord* record, int& error);

/// A socket from the ordinary call, which lets layered providers in.
NativeSocket CreatePlainSocket(int family, int type, int protocol, int& error);

void CloseSocket(NativeSocket socket);

}  // namespace Kiv::Platform
