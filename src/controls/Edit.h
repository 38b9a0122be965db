#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "app/view/Controller.h"
#include "graphics/Color.h"

namespace Kiv {

class ScrollBar;
class TextBox;

/// Makes a text field of a view with a TextBox named "Edit". The child view "VertScrollBar", if there is one, shows
/// while the text does not fit and scrolls it. What the user changes raises the custom event "OnTextChange".
class Edit final : public Controller {
 public:
  static constexpr const char* kTypeName = "Edit";

  Edit() : Controller(kTypeName) {}

  // These are the text box's. Without one they do nothing, and answer 0, false or the empty text.
  std::string GetText() const;
  /// Takes the string form of any value.
  void SetText(const KivData& text);
  std::string GetFont() const;
  void SetFont(std::string_view name);
  Graphic::Color GetTextColor() const;
  void SetTextColor(Graphic::Color color);
  uint32_t GetMaxLength() const;
  void SetMaxLength(uint32_t length);
  bool GetMultiline() const;
  void SetMultiline(bool multiline);
  bool GetReadOnly() const;
  void SetReadOnly(bool read_only);
  std::tuple<int32_t, int32_t> GetSel() const;
  void SetSel(int32_t start, int32_t end);
  int32_t GetLineCount() const;

 private:
  void OnAttach(Application* application) override;
  void OnTextChanged();
  void OnBarEvent(UIObject* bar_view, std::string_view name, const KivData& in, KivData& out);
  void UpdateBar();

  template <auto Operation, class... Args>
  auto Forward(const Args&... args) const;
  TextBox* FindTextBox() const;
  View* FindBarView() const;
  ScrollBar* FindBar() const;
};

}  // namespace Kiv
