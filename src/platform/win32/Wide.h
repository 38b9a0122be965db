#pragma once

#include <string>
#include <string_view>

// Text is UTF-8 everywhere; these convert it for the system's wide-character functions. Both results end at the first
// NUL, and what is not valid becomes U+FFFD.
namespace Kiv::Platform {

std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

}  // namespace Kiv::Platform
