#pragma once

#include <string>
#include <string_view>

#include "app/resources/Font.h"
#include "app/view/UIObject.h"
#include "graphics/Color.h"
#include "graphics/TextFormat.h"

namespace Kiv {

/// Shows one string, which is its value. With autosize it takes the size of the string whenever that or the font is
/// set.
class Text final : public UIObject {
 public:
  static constexpr const char* kTypeName = "Text";

  /// What a description says about a text.
  struct Content {
    std::string text;
    /// The name of one of the application's fonts. Any other stands for the default font.
    std::string font_name;
    Graphic::Color color = 0xFF000000;
    Graphic::TextFormat format;
  };

  Text() : UIObject(kTypeName) {}

  const Content& GetContent() const { return content_; }
  /// Raises nothing and repaints nothing, so it is only for an object that is still being read from its description.
  void SetContent(Content content);

  KivData GetValue() override;
  /// Takes a string or a number, and ignores anything else.
  void SetValue(const KivData& value) override;

  const std::string& GetFont() const { return content_.font_name; }
  void SetFont(std::string_view name);
  Graphic::Color GetTextColor() const { return content_.color; }
  void SetTextColor(Graphic::Color color) { Change(content_.color, color); }

  // The fields of the Graphic::TextFormat.
  uint32_t GetAlign() const { return content_.format.align; }
  void SetAlign(uint32_t align) { Change(content_.format.align, align); }
  bool GetMultiline() const { return content_.format.multiline; }
  void SetMultiline(bool multiline) { Change(content_.format.multiline, multiline); }
  bool GetEllipsis() const { return content_.format.ellipsis; }
  void SetEllipsis(bool ellipsis) { Change(content_.format.ellipsis, ellipsis); }

  /// The size of the string, broken into lines of the object's present width if it is multiline.
  KivSize MeasureTextSize() const;

  bool Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) override;

 private:
  void ApplyAutoSize() override { TakeNaturalSize(MeasureTextSize()); }

  template <class T>
  void Change(T& field, T value) {
    if (std::exchange(field, value) != value) Update();
  }
  void FitAndUpdate();
  void LookUpFont();
  void ApplyFont(Graphic::Canvas& canvas) const;

  Content content_;
  RefPtr<Font> font_;
};

}  // namespace Kiv
