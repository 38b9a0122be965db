/*
 * Implements the socket calls for Linux, where flags set both properties as the socket is made.
 */
#include "support/Sockets.h"

#include <unistd.h>

#include <cerrno>

namespace Kiv::Testing {

uv_os_sock_t OpenSocket(int family, int type) { return socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// On Linux an accepted socket does not inherit these flags from its listener.
uv_os_sock_t AcceptSocket(uv_os_sock_t listener) {
  return accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void CloseSocket(uv_os_sock_t socket) { close(socket); }

int SendSome(uv_os_sock_t socket, const char* data, int size) {
  return static_cast<int>(send(socket, data, size, MSG_NOSIGNAL));
}

// Reads errno, so no other call may come between.
bool WouldHaveBlocked() { return errno == EAGAIN; }

}  // namespace Kiv::Testing
