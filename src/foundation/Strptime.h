#pragma once

#include <ctime>
#include <optional>
#include <string_view>

namespace Kiv {

/// Reads a date as POSIX strptime does, with English names whatever the locale, into the fields of `time` that
/// `format` names. Answers what is left of `text`, or nothing when it does not match.
std::optional<std::string_view> Strptime(std::string_view text, std::string_view format, std::tm& time);

}  // namespace Kiv
