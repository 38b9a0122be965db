#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace Kiv::Graphic {

/// Lays a text out as lines in a box, in time linear in its length. It knows the text only as characters and their
/// widths, and so depends on no font engine.
///
/// A line ends at a line feed or carriage return, and otherwise before the word or ideograph that no longer fits. A
/// word wider than the box is cut, and every line takes at least one character.
///
/// The text comes a stretch at a time, as far as the layout needs it, so that a long text costs what is shown of it.
class TextBox {
 public:
  /// The characters of a text from some point on, with a width for each.
  struct Stretch {
    size_t End() const { return first + characters.size(); }

    /// Where in the text the characters start.
    size_t first = 0;
    std::u32string characters;
    std::vector<float> advances;
    /// Whether they reach the end of the text.
    bool complete = true;
  };

  /// Lets go of the characters before `keep` and appends at least one more, or marks the stretch complete.
  using Reader = std::function<void(Stretch& text, size_t keep)>;

  /// The characters to draw for one line.
  struct Line {
    size_t start;  ///< In the whole text.
    size_t length;
    double top;
    /// Whether an ellipsis follows them.
    bool ellipsis = false;
  };

  TextBox(const KivRect& box, float line_spacing);

  /// The height of all lines, whether they fit or not, rounded down. A box without width has no lines.
  int32_t GetTextHeight(Stretch& text, const Reader& read) const;

  /// Gives `use` the lines that fit into the box whole, from the top down to `visible_bottom`, and the stretch that
  /// holds their characters. A box as high as GetTextHeight holds them all. Given the width of an ellipsis, the last
  /// line of the box ends in one when more text follows it. Lines that end above `visible_top` are laid out, but not
  /// given.
  void ForEachVisibleLine(Stretch& text, const Reader& read, std::optional<float> ellipsis_width, double visible_top,
                          double visible_bottom, const std::function<void(const Line&, const Stretch&)>& use) const;

  /// Shortens `line`, whose characters `text` holds, until an ellipsis fits behind it, to nothing if need be.
  Line WithEllipsis(const Stretch& text, Line line, float ellipsis_width) const;

 private:
  struct Break {
    /// Where the characters to draw end, and where the next line starts.
    size_t end;
    size_t next;
  };

  /// Nothing when the characters at hand end before the break is known.
  std::optional<Break> FindBreak(const Stretch& text, size_t start) const;
  Break ReadBreak(Stretch& text, const Reader& read, size_t start) const;
  /// Whether the text goes on past `position`, keeping what is at hand from `keep` on.
  static bool HasMore(Stretch& text, const Reader& read, size_t position, size_t keep);
  /// The height of that many lines in whole pixels. Measuring and fitting must round alike.
  double GetHeightOf(size_t line_count) const;

  const KivRect box_;
  const double width_;
  const double line_spacing_;
};

}  // namespace Kiv::Graphic
