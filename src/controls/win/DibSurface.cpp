/*
 * Keeps one memory device context for life and replaces the bitmap selected into it at each
 * Resize. DeleteSection restores the empty state for a new size, a failure and the destructor
 * alike.
 */
#include "controls/win/DibSurface.h"

#include <utility>

namespace Kiv {

DibSurface::DibSurface() : dc_(CreateCompatibleDC(nullptr)) {}

DibSurface::~DibSurface() {
  DeleteSection();
  if (dc_) DeleteDC(dc_);
}

void DibSurface::Resize(KivSize size) {
  DeleteSection();
  if (!dc_ || size.width <= 0 || size.height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader = {
      .biSize = sizeof(BITMAPINFOHEADER),
      .biWidth = size.width,
      .biHeight = -size.height,  // Rows from the top down, as a canvas has them.
      .biPlanes = 1,
      .biBitCount = 32,
      .biCompression = BI_RGB,
      .biSizeImage = static_cast<DWORD>(size.width) * static_cast<DWORD>(size.height) * 4,
  };
  void* bits = nullptr;
  section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section_ || !bits) {
    DeleteSection();
    return;
  }
  original_bitmap_ = SelectObject(dc_, section_);
  // Rows of 32-bit pixels need no padding: a width of 3 gives a stride of 12 bytes.
  pixels_ = {size.width, size.height, size.width * 4, static_cast<Graphic::Pixel*>(bits)};
}

void DibSurface::DeleteSection() {
  // GDI does not delete a bitmap while a context has it selected, so the original goes back first.
  if (original_bitmap_) SelectObject(dc_, std::exchange(original_bitmap_, nullptr));
  if (section_) DeleteObject(std::exchange(section_, nullptr));
  pixels_ = {};
}

}  // namespace Kiv
