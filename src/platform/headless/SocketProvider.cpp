#include "platform/SocketProvider.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Kiv::Platform {

// There is no catalog of providers here: it answers as a system whose catalog cannot be read, which reports
// SOCKET_ERROR with WSAENETDOWN, and sockets are then made without a provider record.
namespace {
constexpr int kCatalogError = 10050;
}

struct ProviderRecord {};

std::shared_ptr<const ProviderRecord> GetBaseProviderInfo(int) { return nullptr; }

ProtocolList LogWSAProtocols() { return {false, -1, kCatalogError, {}}; }

NativeSocket CreateProviderSocket(int family, int type, int protocol, const ProviderRecord*, int& error) {
  return CreatePlainSocket(family, type, protocol, error);
}

NativeSocket CreatePlainSocket(int family, int type, int protocol, int& error) {
  const int socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
  error = socket < 0 ? errno : 0;
  return socket < 0 ? kNoSocket : socket;
}

void CloseSocket(NativeSocket socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

}  // namespace Kiv::Platform
