#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "app/view/Scene.h"
#include "foundation/Strings.h"
#include "support/Package.h"

namespace Kiv::Testing {

/// A running package that shows one described view on a host's surface.
///
/// Its templates "HBar" and "VBar" are scroll bars 10 thick with square buttons, named as a scrolling controller wants.
class ControlTest : public testing::Test, protected Listeners {
 protected:
  explicit ControlTest(Files files = {});

  /// Replaces what is shown.
  View& Show(const std::string& description);

  /// The root view or the descendant with that ID.
  template <class T = View>
  T& Find(std::string_view id) const {
    return Expect(ObjectCast<T>(root_->GetName() == id ? root_ : root_->GetUIObject(id)), id);
  }
  template <class T>
  T& ControllerOf(std::string_view id) const {
    return Expect(ObjectCast<T>(Find(id).GetController()), id);
  }

  /// Logs the custom events of a view as its ID, their name and their input.
  void LogCustomEvents(std::string_view id);
  Graphic::Pixel PixelAt(KivPoint point) { return Testing::PixelAt(surface_->Paint(), point.x, point.y); }

  TestApp app_;
  View* root_ = nullptr;
  std::optional<FakeSurface> surface_;

 private:
  template <class T>
  static T& Expect(T* found, std::string_view id) {
    if (!found) throw std::invalid_argument("Missing or of another type: " + std::string(id));
    return *found;
  }
};

}  // namespace Kiv::Testing
