#pragma once

#include <lua.hpp>
#include <string>
#include <string_view>

// The global tables of system services, which a host may also install in a state of its own.
namespace Kiv::Bindings {

/// "Net": the class "HttpRequest" and the URL codecs. Every byte but the 66 unreserved characters is encoded as
/// "%XX", in upper case.
void RegisterNet(lua_State* L);
std::string UrlEncode(std::string_view text);
std::string UrlDecode(std::string_view text);

/// "Storage": the running application's saved values.
void RegisterStorage(lua_State* L);

}  // namespace Kiv::Bindings
