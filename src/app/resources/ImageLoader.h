#pragma once

#include <string>
#include <string_view>

#include "app/resources/BitmapRef.h"
#include "foundation/Event.h"
#include "net/request/HttpRequest.h"

namespace Kiv {

class Application;

/// Turns the name of an image into a bitmap, through its application's cache. A member of whatever shows the image.
///
/// A name that starts with "http://" is downloaded, into a file under "cache:" that the HTTP cache may keep.
class ImageLoader : public Weakable {
 public:
  ImageLoader() = default;
  ~ImageLoader() { Release(); }

  void SetApplication(Application* application);

  /// Replaces the image. Raises `completed` once: for a file or a cached image before it returns, and for a download
  /// on the UI thread once it has ended. Without an application nothing happens and the answer is false.
  bool Load(std::string_view path);

  /// Lets go of the image and abandons a load that has not completed.
  void Release();

  /// Whether `completed` is still to come.
  bool IsLoading() const { return !pending_path_.empty(); }

  /// Null while loading and after a failure.
  BitmapRef* GetBitmapRef() const { return bitmap_.get(); }

  /// A load has ended, with or without an image. A listener may load again or destroy the loader.
  Event<> completed;

 private:
  /// Ends the pending load with the image in `file`, which is cached under the name that was asked for.
  /// A file that the package named, rather than one that a download left, is logged when it shows nothing.
  void LoadFile(std::string_view file, bool named_by_package);
  void Complete(RefPtr<BitmapRef> bitmap);
  void Download();
  void OnDownloaded();

  WeakPtr<Application> application_;
  std::string pending_path_;
  RefPtr<BitmapRef> bitmap_;
  /// Made for the first download, and kept for the next.
  RefPtr<HttpRequest> request_;
};

}  // namespace Kiv
