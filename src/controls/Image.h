#pragma once

#include <string>
#include <string_view>

#include "app/resources/ImageLoader.h"
#include "app/view/SurfaceCache.h"
#include "app/view/UIObject.h"

namespace Kiv {

/// Shows the picture at a path or URL, which is its value. With autosize it takes the size of each picture it loads.
class Image final : public UIObject {
 public:
  static constexpr const char* kTypeName = "Image";

  /// Scripts and descriptions give this as a number. With any other the image shows nothing.
  enum class Stretch : uint32_t {
    /// At its natural size: centred, or cut off at the right and the bottom.
    kNone,
    /// Centred, and shrunk in proportion until it fits.
    kFit,
    /// Over the whole object.
    kFill,
  };

  /// "OnLoad" and "OnError" to scripts: a load has ended with a picture, or without.
  PlainEvent load_event;
  PlainEvent error_event;

  Image();

  void AddEventListener(std::string_view event_name, const LuaRef& function) override;
  void RemoveEventListener(std::string_view event_name) override;

  KivData GetValue() override;
  /// Takes a string or a number and loads it, even if it is the present one. Ignores anything else.
  void SetValue(const KivData& value) override;

  /// Only stores the path, for a description, which then calls Reload.
  void SetSource(std::string_view path) { source_ = path; }
  /// Drops the picture, abandons a download and loads the source. Reload does nothing without a source.
  void Load();
  void Reload();

  Stretch GetStretch() const { return stretch_; }
  void SetStretch(Stretch stretch);

  bool Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) override;
  void ReleaseCache() override { surface_.Release(); }

 private:
  void HandleResize(KivSize old_size, KivSize new_size) override;
  void ApplyAutoSize() override;
  void OnLoadCompleted();

  std::string source_;
  Stretch stretch_ = Stretch::kFill;
  ImageLoader loader_;
  // The picture at the size that it is shown in, so that it is scaled only once.
  SurfaceCache surface_;
  EventListenerMap image_listeners_;
};

}  // namespace Kiv
