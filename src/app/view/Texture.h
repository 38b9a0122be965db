#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/resources/ImageLoader.h"
#include "app/view/TextureRegion.h"
#include "foundation/Geometry.h"
#include "foundation/Object.h"

namespace Kiv {

namespace Graphic {
class Canvas;
}
class View;

/// One layer of a view's background: a colour, an image stretched over the view, or an image cut into regions.
class Texture final : public Object {
 public:
  static constexpr const char* kTypeName = "Texture";

  /// What a description says about a texture. Only here can it have both a colour and an image.
  struct Attributes {
    bool visible = true;
    /// ARGB; 0 fills nothing.
    uint32_t color = 0;
    /// The path or URL of the image.
    std::string source;
    /// The widths of the image's borders that do not stretch.
    KivRect nine_grid;
    /// Drawn in this order, whatever image is loaded, and before the nine-grid.
    std::vector<TextureRegion> regions;
  };

  explicit Texture(Attributes attributes);

  /// Called by View::AddTexture. The image is loaded from here on.
  void SetOwner(View& owner);

  const std::string& GetValue() const { return attributes_.source; }
  /// Shows the image at `path`, or none for the empty path, in place of a colour.
  void SetValue(std::string_view path);
  /// Shows a colour in place of the image. The path stays.
  void SetColor(uint32_t color);

  bool GetVisible() const { return attributes_.visible; }
  void SetVisible(bool visible);

  bool HasImage() const { return loader_.GetBitmapRef() != nullptr; }
  /// Whether the texture hides everything below it.
  bool IsOpaque() const;

  /// Covers a view of that size, inside `clip`, in the view's coordinates, whose origin lies at `origin` of the
  /// canvas. `alpha` applies to the image; a colour has only its own.
  void Draw(Graphic::Canvas& canvas, KivPoint origin, const KivRect& clip, KivSize size, uint8_t alpha) const;

 private:
  bool HasRegions() const { return !attributes_.regions.empty() || !nine_grid_regions_.empty(); }
  void DrawImage(Graphic::Canvas& canvas, KivPoint origin, const BitmapRef& image, const KivRect& clip, KivSize size,
                 uint8_t alpha) const;

  void ClearImage();
  void Reload();
  void OnImageLoaded();
  void TellOwner();

  // Drawing reads the loader's image, the visibility and the colour, which lie together.
  ImageLoader loader_;
  Attributes attributes_;
  WeakPtr<View> owner_;
  std::vector<TextureRegion> nine_grid_regions_;
};

}  // namespace Kiv
