#pragma once

#include <uv.h>

// The few calls in which Winsock and POSIX sockets differ. libuv's header declares the rest on both sides.
namespace Kiv::Testing {

/// A socket that never blocks and that no child process inherits.
uv_os_sock_t OpenSocket(int family, int type);
uv_os_sock_t AcceptSocket(uv_os_sock_t listener);
void CloseSocket(uv_os_sock_t socket);

/// send, without a signal when the other side has gone.
int SendSome(uv_os_sock_t socket, const char* data, int size);

/// Whether the last call failed only because it would have had to wait.
bool WouldHaveBlocked();

inline const uv_os_sock_t kNoSocket = static_cast<uv_os_sock_t>(-1);

}  // namespace Kiv::Testing
