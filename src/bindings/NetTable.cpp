#include <optional>
#include <string>

#include "bindings/ScriptTables.h"
#include "net/request/HttpRequestObj.h"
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

// Only a boolean chooses: anything else at a boolean's place leaves the default and is not taken as an argument.
void Get(HttpRequestObj& request, const char* url, std::optional<bool> send, std::optional<bool> async) {
  if (send.value_or(false)) {
    request.Send(url, async.value_or(true));
  } else {
    request.Get(url, async.value_or(true));
  }
}

// A table goes as a value body; a string or a number as its text; nil, a boolean or nothing as an empty text.
void Post(HttpRequestObj& request, const char* url, LuaArgs& args) {
  const int type = lua_type(args.GetState(), args.GetIndex());
  const KivData body = args.Read<KivData>();
  const bool async = args.Read<std::optional<bool>>().value_or(true);
  if (type == LUA_TTABLE) {
    request.Post(url, body, async);
  } else {
    const std::string text = type == LUA_TSTRING || type == LUA_TNUMBER ? body.GetString() : std::string();
    request.PostText(url, text.c_str(), async);
  }
}

// A time-out of 0 or less keeps the one before.
void SetTimeout(HttpRequestObj& request, int32_t milliseconds) {
  if (milliseconds > 0) request.SetTimeout(milliseconds);
}

KivData GetData(HttpRequestObj& request, std::optional<std::string_view> type) {
  return request.GetData(type.value_or(std::string_view()));
}

RefPtr<HttpRequestObj> NewRequest() { return MakeRef<HttpRequestObj>(); }

// The request keeps the function in its userdata: a function that names its request keeps it no longer than that.
void AttachEvent(HttpRequestObj& request, std::string_view name, const KeptFunction& function) {
  request.AttachEvent(name, function.function);
}

// A request is no kind of object: it has its own two event methods and nothing of "Object".
void DescribeHttpRequest(const LuaBinder::ClassScope& scope) {
  scope.AddBaseClass(HttpRequestObj::kTypeName);
  scope[{
      Def("SetHeader", Method<&HttpRequestObj::SetHeader>),
      Def("SetTimeout", Method<&SetTimeout>),
      Def("SetCookie", Method<&HttpRequestObj::SetCookie>),
      Def("Abort", Method<&HttpRequestObj::Abort>),
      Def("IsSuccess", Method<&HttpRequestObj::IsSuccess>),
      Def("GetUrl", Method<&HttpRequestObj::GetUrl>),
      Def("GetHeader", Method<&HttpRequestObj::GetHeader>),
      Def("GetData", Method<&GetData>),
      Def("GetStatusCode", Method<&HttpRequestObj::GetStatusCode>),
      Def("DetachEvent", Method<&HttpRequestObj::DetachEvent>),
      Def("AttachEvent", Method<&AttachEvent>),
      Def("GetCachePath", Method<&HttpRequestObj::GetCachePath>),
      Def("Post", Method<&Post>),
      Def("Get", Method<&Get>),
  }];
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
      Def("HttpRequest", Method<&NewRequest>),
  }];
  LuaBinder::RegisterClassMetatable(L, HttpRequestObj::kTypeName, &DescribeHttpRequest);
}

}  // namespace Kiv::Bindings
