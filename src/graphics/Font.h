#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class SkTypeface;

namespace Kiv::Graphic {

struct FontStyle {
  /// In pixels.
  uint32_t size = 12;
  /// From 100 to 900, where 400 is normal and 700 bold.
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strike_through = false;
};

/// A typeface with a size and decorations. A value that is cheap to copy; a canvas keeps a copy of its own.
class Font {
 public:
  /// What a canvas uses until it is given a font: the default family in the default style.
  static const Font& GetDefault();

  /// Whether the system has a family of that name. Only the first 31 characters count.
  static bool IsInstalled(std::string_view family);

  /// The closest installed face. An empty or unknown `family` means the default one.
  Font(const std::string& family, const FontStyle& style);

  const FontStyle& GetStyle() const { return style_; }

 private:
  friend class TextPainter;

  /// Null only on a system without any font.
  std::shared_ptr<SkTypeface> typeface_;
  FontStyle style_;
};

}  // namespace Kiv::Graphic
