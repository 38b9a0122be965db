#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/Geometry.h"

namespace Kiv::Graphic {

/// Lays a text out as lines in a box, in time linear in its length. It knows the text only as characters and their
/// widths, and so depends on no font engine.
///
/// A line ends at a line feed or carriage return, and otherwise before the word or ideograph that no longer fits. A
/// word wider than the box is cut, and every line takes at least one character.
class TextBox {
 public:
  /// The characters to draw for one line.
  struct Line {
    size_t start;
    size_t length;
    double top;
    /// Whether an ellipsis follows them.
    bool ellipsis = false;
  };

  /// `advances` has one width for each character of `text`, and both must outlive the text box.
  TextBox(std::u32string_view text, std::span<const float> advances, const KivRect& box, float line_spacing);

  /// The height of all lines, whether they fit or not, rounded down. A box without width has no lines.
  int32_t GetTextHeight() const;

  /// The lines that fit into the box whole; a box as high as GetTextHeight holds them all. Given the width of an
  /// ellipsis, the last one ends in one when more text follows it.
  std::vector<Line> GetVisibleLines(std::optional<float> ellipsis_width) const;

  /// Shortens `line` until an ellipsis fits behind it, to nothing if need be.
  Line WithEllipsis(Line line, float ellipsis_width) const;

 private:
  struct Break {
    /// Where the characters to draw end, and where the next line starts.
    size_t end;
    size_t next;
  };

  Break FindBreak(size_t start) const;
  size_t SkipWhiteSpace(size_t position) const;
  /// The height of that many lines in whole pixels. Measuring and fitting must round alike.
  double GetHeightOf(size_t line_count) const;

  const std::u32string_view text_;
  const std::span<const float> advances_;
  const KivRect box_;
  const double width_;
  const double line_spacing_;
};

}  // namespace Kiv::Graphic
