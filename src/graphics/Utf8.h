#pragma once

#include <string>
#include <string_view>

namespace Kiv::Graphic {

/// The code points of `text`, with one U+FFFD for each stray byte and each sequence that breaks off.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace Kiv::Graphic
