#include "app/resources/ImageLoader.h"

#include "app/Application.h"
#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"
#include "graphics/image/ImageDecoderHandle.h"

namespace Kiv {
namespace {

// Only the part of the picture that the first frame covers gets pixels, since a few bytes of a file can claim a large
// picture of which they fill little.
RefPtr<BitmapRef> DecodeFirstFrame(IFile& file) {
  std::optional<Graphic::ImageDecoderHandle> decoder = Graphic::ImageDecoderHandle::Open(file);
  if (!decoder || Graphic::IsImageSizeTooLarge(decoder->GetInfo().size)) return nullptr;
  const KivSize size = decoder->GetInfo().size;
  const KivRect covered = decoder->GetInfo().covered;
  RefPtr<Graphic::Bitmap> bitmap = Graphic::Bitmap::Create(covered.Size());
  if (!bitmap) return nullptr;

  const Graphic::PixelView& view = bitmap->GetPixels();
  const size_t row_bytes = view.row_bytes;
  const std::optional<Graphic::FrameInfo> frame =
      decoder->DecodeFrame({.pixels = {reinterpret_cast<uint8_t*>(view.pixels), row_bytes * view.height},
                            .row_bytes = row_bytes,
                            .area = covered,
                            .cleared = true});
  if (!frame) return nullptr;

  const bool opaque = frame->alpha_kind == Graphic::AlphaKind::kOpaque;
  if (!opaque) bitmap->PreMultiply();
  if (covered == KivRect::At({}, size)) return MakeRef<BitmapRef>(std::move(bitmap), opaque);
  return MakeRef<BitmapRef>(std::move(bitmap), size, covered.Origin());
}

// A picture that the package names and that does not show is logged, as a description would be; a download that
// failed has said so to whoever asked for it.
RefPtr<BitmapRef> DecodeFile(const FileSystemManager* file_system, std::string_view path, bool named_by_package) {
  const std::unique_ptr<IFile> file = file_system ? file_system->OpenFile(path) : nullptr;
  RefPtr<BitmapRef> bitmap = file ? DecodeFirstFrame(*file) : nullptr;
  if (!bitmap && named_by_package && !path.empty()) {
    const int length = static_cast<int>(path.size());
    InvokeHostCallback(
        file ? Format("Cannot read \"%.*s\": it is no PNG, JPEG or GIF picture that can be shown.", length, path.data())
             : Format("Cannot open \"%.*s\".", length, path.data()));
  }
  return bitmap;
}

}  // namespace

void ImageLoader::SetApplication(Application* application) { application_ = application; }

bool ImageLoader::Load(std::string_view path) {
  if (!application_) return false;
  Release();
  pending_path_ = path;
  if (path.starts_with("http://")) {
    Download();
  } else {
    LoadFile(path, true);
  }
  return true;
}

void ImageLoader::Release() {
  pending_path_.clear();
  bitmap_ = nullptr;
  if (request_) request_->Reset();
}

void ImageLoader::Download() {
  if (RefPtr<BitmapRef> cached = application_->GetBitmapCache().Find(pending_path_)) {
    Complete(std::move(cached));
    return;
  }
  if (!request_) {
    request_ = MakeRef<HttpRequest>();
    request_->completed.Connect<&ImageLoader::OnDownloaded>(this);
  }
  request_->Send(pending_path_.c_str(), true);
}

void ImageLoader::OnDownloaded() {
  // An application that has gone or ended meanwhile hears no more. A failed download has no file, and completes
  // without an image.
  if (pending_path_.empty()) return;
  if (!application_ || application_->HasEnded()) {
    pending_path_.clear();
    return;
  }
  const std::string file = request_->GetCachePath();
  LoadFile(file, false);
}

void ImageLoader::LoadFile(std::string_view file, bool named_by_package) {
  BitmapCache& cache = application_->GetBitmapCache();
  RefPtr<BitmapRef> bitmap = cache.Find(pending_path_);
  if (!bitmap) {
    bitmap = DecodeFile(application_->GetFileSystem(), file, named_by_package);
    cache.Insert(pending_path_, bitmap.get());
  }
  Complete(std::move(bitmap));
}

void ImageLoader::Complete(RefPtr<BitmapRef> bitmap) {
  pending_path_.clear();
  bitmap_ = std::move(bitmap);
  completed.Raise();
}

}  // namespace Kiv
