#pragma once

#include <optional>
#include <string>

#include "foundation/Object.h"
#include "graphics/Font.h"

namespace Kiv {

struct FontDescription {
  static constexpr uint32_t kBoldWeight = 700;

  /// One family, or empty for the system's default.
  std::string family;
  uint32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int32_t size = 9;
};

/// A named font of an application. It never changes.
class Font final : public Object {
 public:
  static constexpr const char* kTypeName = "Font";

  /// An application's default font, which has the default description and no handle.
  Font() : Object(kTypeName) {}
  explicit Font(FontDescription description);

  const std::string& GetFamily() const { return description_.family; }
  int32_t GetSize() const { return description_.size; }
  bool IsBold() const { return description_.weight >= FontDescription::kBoldWeight; }
  bool IsItalic() const { return description_.italic; }
  bool IsUnderline() const { return description_.underline; }
  bool IsStrike() const { return description_.strike; }

  /// What a canvas draws with.
  const Graphic::Font* GetHandle() const { return handle_ ? &*handle_ : nullptr; }

 private:
  const FontDescription description_;
  const std::optional<Graphic::Font> handle_;
};

}  // namespace Kiv
