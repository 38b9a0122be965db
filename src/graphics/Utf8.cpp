#include "graphics/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace Kiv::Graphic {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

/// Takes one character off the front of `text`, which is not empty.
char32_t TakeCodePoint(std::string_view& text) {
  const uint8_t lead = text.front();
  text.remove_prefix(1);
  if (lead < 0x80) return lead;
  if (lead < 0xC2 || lead > 0xF4) return kReplacement;

  // The range of the second byte is what rules out overlong forms, surrogates and values above U+10FFFF.
  uint8_t lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  uint8_t highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  const int following = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t code_point = lead & (0x3F >> following);
  for (int i = 0; i < following; ++i) {
    const uint8_t byte = text.empty() ? 0 : text.front();
    if (byte < lowest || byte > highest) return kReplacement;
    text.remove_prefix(1);
    code_point = code_point << 6 | (byte & 0x3F);
    lowest = 0x80;
    highest = 0xBF;
  }
  return code_point;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string code_points;
  DecodeUtf8(text, text.size(), code_points);
  return code_points;
}

void DecodeUtf8(std::string_view& text, size_t count, std::u32string& code_points) {
  code_points.reserve(code_points.size() + std::min(count, text.size()));
  for (; count > 0 && !text.empty(); --count) code_points += TakeCodePoint(text);
}

}  // namespace Kiv::Graphic
