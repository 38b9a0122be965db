#pragma once

#include <windows.h>

#include "foundation/Geometry.h"
#include "graphics/PixelView.h"

namespace Kiv {

/// A memory device context with a top-down 32-bit DIB section selected into it, so that GDI and the rasteriser can
/// work on the same pixels. Its own GDI objects end with it.
class DibSurface {
 public:
  DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  ~DibSurface();

  /// Makes a new section of that size, whose pixels are not cleared. On failure the surface has no pixels.
  void Resize(KivSize size);

  /// Null when no context could be made.
  HDC GetDC() const { return dc_; }
  KivSize GetSize() const { return {pixels_.width, pixels_.height}; }
  /// Empty while there is no section.
  const Graphic::PixelView& GetPixels() const { return pixels_; }

 private:
  void DeleteSection();

  const HDC dc_;
  HGDIOBJ original_bitmap_ = nullptr;
  HBITMAP section_ = nullptr;
  Graphic::PixelView pixels_;
};

}  // namespace Kiv
