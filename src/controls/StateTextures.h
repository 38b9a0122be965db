#pragma once

#include <string_view>

namespace Kiv {

class View;

/// The names of the textures that give a control its looks. The view may lack any of them.
struct StateTextures {
  /// Shows one of the three and hides the others. A look without a texture falls back to the one before it.
  void Show(View& view, bool hovered, bool pressed) const;
  void Hide(View& view) const;

  std::string_view normal;
  std::string_view hover;
  std::string_view down;
};

inline constexpr StateTextures kButtonTextures{"Normal", "MouseHover", "MouseDown"};
inline constexpr StateTextures kCheckedTextures{"CheckedNormal", "CheckedMouseHover", "CheckedMouseDown"};
inline constexpr StateTextures kUncheckedTextures{"UncheckedNormal", "UncheckedMouseHover", "UncheckedMouseDown"};

}  // namespace Kiv
