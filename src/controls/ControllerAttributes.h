#pragma once

#include <optional>
#include <string_view>

#include "foundation/KivData.h"

namespace Kiv {

/// One of the attributes that a controller is given; empty for anything but "true" and "false".
inline std::optional<bool> GetBoolAttribute(const KivData& attributes, std::string_view name) {
  const std::string text = attributes.GetMember(name).GetString();
  if (text != "true" && text != "false") return std::nullopt;
  return text == "true";
}

}  // namespace Kiv
