#include <string>

#include "bindings/ScriptTables.h"
#include "foundation/ThreadSyncHelper.h"
#include "script/LuaBinder.h"
#include "script/LuaMethod.h"
#include "script/LuaValue.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::Method;

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded += c;
    } else {
      encoded += {'%', kDigits[byte >> 4], kDigits[byte & 15]};
    }
  }
  return encoded;
}

// A plus sign stays one, and a percent sign that two hexadecimal digits do not follow stays as it is.
std::string UrlDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const int high = text[at] == '%' && at + 2 < text.size() ? HexValue(text[at + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[at + 2]) : -1;
    if (low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

void RegisterNet(lua_State* L) {
  LuaBinder::LuaNamespace(L, "Net")[{
      Def("UrlDecode", Method<&UrlDecode>),  // Pushed up to a NUL that %00 made.
      Def("UrlEncode", Method<&UrlEncode>),
  }];
}

}  // namespace Kiv::Bindings
