/*
 * Wraps Winsock for the tests; sockets that it opens or accepts pass through Prepared, which makes
 * them non-blocking and keeps child processes from inheriting them.
 */
#include "support/Sockets.h"

namespace Kiv::Testing {
namespace {

SOCKET Prepared(SOCKET socket) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  return socket;
}

}  // namespace

uv_os_sock_t OpenSocket(int family, int type) {
  WSADATA data;
  // Winsock counts these calls, so repeating it for each socket is allowed.
  WSAStartup(MAKEWORD(2, 2), &data);
  return Prepared(socket(family, type, 0));
}

uv_os_sock_t AcceptSocket(uv_os_sock_t listener) { return Prepared(accept(listener, nullptr, nullptr)); }

void CloseSocket(uv_os_sock_t socket) { closesocket(socket); }

int SendSome(uv_os_sock_t socket, const char* data, int size) { return send(socket, data, size, 0); }

bool WouldHaveBlocked() { return WSAGetLastError() == WSAEWOULDBLOCK; }

}  // namespace Kiv::Testing
