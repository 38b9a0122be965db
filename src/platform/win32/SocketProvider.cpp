#include "platform/SocketProvider.h"

#include <windows.h>
#include <winsock2.h>

#include <cstdio>
#include <vector>

namespace Kiv::Platform {

struct ProviderRecord {
  WSAPROTOCOL_INFOW info;
};

namespace {

// The system's own TCP/IP provider, {E70F1AA0-AB8B-11CF-8CA3-00805F48A192}.
constexpr GUID kBaseProvider = {0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};

// Reads the whole catalog, growing the buffer while the system asks for more.
template <class Info, class Enumerate>
int ReadCatalog(Enumerate enumerate, std::vector<Info>& entries, int& error) {
  DWORD size = 8192;
  for (;;) {
    entries.assign(size / sizeof(Info) + 1, Info{});
    DWORD capacity = static_cast<DWORD>(entries.size() * sizeof(Info));
    const int count = enumerate(nullptr, entries.data(), &capacity);
    if (count != SOCKET_ERROR) {
      entries.resize(static_cast<size_t>(count));
      error = 0;
      return count;
    }
    error = WSAGetLastError();
    if (error != WSAENOBUFS || capacity <= size) return count;
    size = capacity;
  }
}

}  // namespace

std::shared_ptr<const ProviderRecord> GetBaseProviderInfo(int type) {
  std::vector<WSAPROTOCOL_INFOW> entries;
  int error = 0;
  if (ReadCatalog(WSAEnumProtocolsW, entries, error) == SOCKET_ERROR) return nullptr;
  for (const WSAPROTOCOL_INFOW& entry : entries) {
    if (IsEqualGUID(entry.ProviderId, kBaseProvider) && entry.iAddressFamily == AF_INET && entry.iSocketType == type)
      return std::make_shared<const ProviderRecord>(ProviderRecord{entry});
  }
  return nullptr;
}

ProtocolList LogWSAProtocols() {
  std::vector<WSAPROTOCOL_INFOA> entries;
  ProtocolList list;
  list.result = ReadCatalog(WSAEnumProtocolsA, entries, list.error);
  if (list.result == SOCKET_ERROR) return list;
  list.ok = true;
  for (const WSAPROTOCOL_INFOA& entry : entries) {
    if (entry.iAddressFamily != AF_INET) continue;
    const GUID& id = entry.ProviderId;
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    char line[512];
    std::snprintf(line, sizeof line,
                  "EntryId=%d, Name=%s, ChainLen=%d, Version=%d, AF=%d, SockType=%d, Protocol=%d, Guid=%s\n",
                  static_cast<int>(entry.dwCatalogEntryId), entry.szProtocol, entry.ProtocolChain.ChainLen,
                  entry.iVersion, entry.iAddressFamily, entry.iSocketType, entry.iProtocol, guid);
    list.lines += line;
  }
  return list;
}

NativeSocket CreateProviderSocket(int family, int type, int protocol, const ProviderRecord* record, int& error) {
  auto* info = record ? const_cast<WSAPROTOCOL_INFOW*>(&record->info) : nullptr;
  const SOCKET made = WSASocketW(family, type, protocol, info, 0, WSA_FLAG_OVERLAPPED);
  error = made == INVALID_SOCKET ? WSAGetLastError() : 0;
  return made == INVALID_SOCKET ? kNoSocket : static_cast<NativeSocket>(made);
}

NativeSocket CreatePlainSocket(int family, int type, int protocol, int& error) {
  const SOCKET made = ::socket(family, type, protocol);
  error = made == INVALID_SOCKET ? WSAGetLastError() : 0;
  return made == INVALID_SOCKET ? kNoSocket : static_cast<NativeSocket>(made);
}

void CloseSocket(NativeSocket socket) {
  if (socket != kNoSocket) closesocket(static_cast<SOCKET>(socket));
}

}  // namespace Kiv::Platform
