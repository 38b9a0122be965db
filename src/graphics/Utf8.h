#pragma once

#include <string>
#include <string_view>

namespace Kiv::Graphic {

/// The code points of `text`, with one U+FFFD for each stray byte and each sequence that breaks off.
std::u32string DecodeUtf8(std::string_view text);

/// Appends up to `count` code points from the front of `text` to `code_points`, and takes their bytes off `text`.
void DecodeUtf8(std::string_view& text, size_t count, std::u32string& code_points);

}  // namespace Kiv::Graphic
