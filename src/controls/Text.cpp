#include "controls/Text.h"

#include "app/Application.h"
#include "graphics/Canvas.h"

namespace Kiv {

void Text::SetContent(Content content) {
  content_ = std::move(content);
  if (!content_.font_name.empty()) LookUpFont();
}

KivData Text::GetValue() { return RaiseGetValue(content_.text); }

void Text::SetValue(const KivData& value) {
  const RefPtr self(this);
  const KivData accepted = RaiseSetValue(value);
  if (!accepted.IsStringOrNumber()) return;
  content_.text = accepted.GetString();
  FitAndUpdate();
}

void Text::SetFont(std::string_view name) {
  const RefPtr self(this);
  content_.font_name = name;
  LookUpFont();
  FitAndUpdate();
}

KivSize Text::MeasureTextSize() const {
  Graphic::Canvas canvas(KivSize{1, 1});
  ApplyFont(canvas);
  return canvas.MeasureTextSize(content_.text, GetBounds(), content_.format.multiline);
}

bool Text::Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) {
  const uint32_t alpha = (content_.color >> 24) * (CombineAlpha(parent_alpha) + 1) >> 8;
  const Graphic::ScopedSave save(canvas);
  canvas.ClipRect(clip);
  // The channels are scaled too, so a text darkens as it fades.
  canvas.SetColor(Graphic::PreMultiply(alpha << 24 | (content_.color & 0x00FFFFFF)));
  canvas.SetAlpha(static_cast<uint8_t>(alpha));
  ApplyFont(canvas);
  canvas.DrawText(content_.text, GetBounds(), content_.format);
  return true;
}

void Text::FitAndUpdate() {
  if (GetAutoSize()) ApplyAutoSize();
  Update();
}

void Text::LookUpFont() { font_ = GetApplication() ? GetApplication()->FindFont(content_.font_name) : nullptr; }

void Text::ApplyFont(Graphic::Canvas& canvas) const {
  if (font_ && font_->GetHandle()) canvas.SetFont(*font_->GetHandle());
}

}  // namespace Kiv
