#include "graphics/Bitmap.h"

#include <cstdlib>
#include <limits>

#include "graphics/SkiaSupport.h"
#include "include/core/SkImage.h"
#include "platform/CPtr.h"

namespace Kiv::Graphic {
namespace {

constexpr int64_t kPixelBytes = sizeof(Pixel);
constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();

bool IsUsableLayout(KivSize size, int64_t row_bytes) {
  return size.width > 0 && size.height > 0 && row_bytes >= size.width * kPixelBytes && row_bytes % kPixelBytes == 0 &&
         row_bytes <= kMaxBytes / size.height;
}

}  // namespace

struct Bitmap::Storage {
  /// Null when the pixels are somebody else's.
  CPtr<void, std::free> memory;
  // Skia expects an image never to change, but at our filter quality it derives and caches nothing from one.
  sk_sp<SkImage> image;
};

RefPtr<Bitmap> Bitmap::Create(KivSize size) {
  const int64_t row_bytes = size.width * kPixelBytes;
  if (!IsUsableLayout(size, row_bytes)) return nullptr;

  CPtr<void, std::free> memory(std::calloc(size.height, static_cast<size_t>(row_bytes)));
  RefPtr<Bitmap> bitmap = CreateFromData(memory.get(), size, static_cast<int32_t>(row_bytes));
  if (bitmap) bitmap->storage_->memory = std::move(memory);
  return bitmap;
}

RefPtr<Bitmap> Bitmap::CreateFromData(void* pixels, KivSize size, int32_t row_bytes) {
  if (!pixels || reinterpret_cast<uintptr_t>(pixels) % alignof(Pixel) != 0) return nullptr;
  if (!IsUsableLayout(size, row_bytes)) return nullptr;

  const PixelView view{size.width, size.height, row_bytes, static_cast<Pixel*>(pixels)};
  auto storage = std::make_unique<Storage>();
  storage->image = SkImage::MakeFromRaster(ToSkia(view), nullptr, nullptr);
  if (!storage->image) return nullptr;
  return RefPtr<Bitmap>::Adopt(new Bitmap(view, std::move(storage)));
}

Bitmap::Bitmap(const PixelView& view, std::unique_ptr<Storage> storage) : view_(view), storage_(std::move(storage)) {}

Bitmap::~Bitmap() = default;

void Bitmap::PreMultiply() {
  for (int32_t y = 0; y < view_.height; ++y) {
    // What premultiplying leaves as it is is not written, so that memory that no one wrote stays untouched.
    for (Pixel& pixel : view_.Row(y)) {
      if (pixel >> 24 != 0xFF && pixel != 0) pixel = Graphic::PreMultiply(pixel);
    }
  }
}

const SkImage& Bitmap::GetImage() const { return *storage_->image; }

}  // namespace Kiv::Graphic
