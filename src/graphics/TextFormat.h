#pragma once

#include <cstdint>

namespace Kiv::Graphic {

/// The bits of TextFormat::align. With none, text goes to the top left; centring wins over the far edge.
inline constexpr uint32_t kAlignHCenter = 1;
inline constexpr uint32_t kAlignRight = 2;
inline constexpr uint32_t kAlignVCenter = 4;
inline constexpr uint32_t kAlignBottom = 8;

/// How a text is laid out in its box.
struct TextFormat {
  uint32_t align = 0;
  /// Breaks the text into lines, which always start at the top of the box.
  bool multiline = false;
  /// Ends a text that does not fit with an ellipsis.
  bool ellipsis = false;
};

}  // namespace Kiv::Graphic
