#include "platform/Guid.h"

#include <objbase.h>
#include <windows.h>

#include <algorithm>

namespace Kiv::Platform {

std::optional<Guid> NewGuid() {
  // Only an initialisation that succeeded, even one that found COM initialised already, is to be undone.
  const HRESULT initialised = CoInitialize(nullptr);
  GUID made{};
  const HRESULT result = CoCreateGuid(&made);
  if (SUCCEEDED(initialised)) CoUninitialize();
  if (FAILED(result)) return std::nullopt;

  Guid guid;
  guid.data1 = made.Data1;
  guid.data2 = made.Data2;
  guid.data3 = made.Data3;
  std::copy(std::begin(made.Data4), std::end(made.Data4), guid.data4.begin());
  return guid;
}

}  // namespace Kiv::Platform
