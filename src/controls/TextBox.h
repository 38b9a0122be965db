#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "app/view/UIObject.h"
#include "controls/ScrollModel.h"
#include "controls/TextEditor.h"
#include "graphics/Color.h"

namespace Kiv {

/// Text that the user can edit, which is its value. The system's TextEditor does the editing and the drawing.
///
/// Until the text box has an application every operation does nothing and answers 0, false or the empty text. Where the
/// system has no editor, the text box keeps its settings but stays empty.
class TextBox final : public UIObject {
 public:
  static constexpr const char* kTypeName = "TextBox";

  /// The user has changed the text. SetValue does not raise it.
  PlainEvent text_changed_event;
  /// What GetScrollInfo answers has changed.
  PlainEvent scroll_info_event;

  TextBox() : UIObject(kTypeName) {}

  /// The text, with LF for each line end, and without line ends at its end.
  KivData GetValue() override;
  /// Takes a string or a number, cut to the maximum length, and ignores anything else.
  void SetValue(const KivData& value) override;

  /// The name of one of the application's fonts. Any other leaves the look as it is.
  std::string GetFont() const { return font_name_; }
  void SetFont(std::string_view name);
  /// Text is opaque, whatever alpha it was given.
  Graphic::Color GetTextColor() { return EnsureHost() ? 0xFF000000 | text_color_ : 0; }
  void SetTextColor(Graphic::Color color);

  bool GetReadOnly() const { return style_.read_only; }
  void SetReadOnly(bool read_only) { SetStyleFlag(&TextEditor::Style::read_only, read_only); }
  bool GetMultiline() { return EnsureHost() && style_.multiline; }
  void SetMultiline(bool multiline) { SetStyleFlag(&TextEditor::Style::multiline, multiline); }
  bool GetPassword() const { return style_.password; }
  void SetPassword(bool password) { SetStyleFlag(&TextEditor::Style::password, password); }

  // Lengths and positions count UTF-16 units.
  uint32_t GetMaxLength();
  /// Cuts a text that is longer, between characters. A length of 0 admits no text, typed or set.
  void SetMaxLength(uint32_t length);
  /// The start and the end of the selection.
  std::tuple<int32_t, int32_t> GetSel();
  void SetSel(int32_t start, int32_t end);
  int32_t GetLineCount();

  /// The vertical range, page and position in pixels. The range of a single line is empty.
  const ScrollModel& GetScrollInfo() const { return scroll_info_; }
  void LineScroll(bool up) { Scroll(up ? TextEditor::ScrollAction::kLineUp : TextEditor::ScrollAction::kLineDown); }
  void PageScroll(bool up) { Scroll(up ? TextEditor::ScrollAction::kPageUp : TextEditor::ScrollAction::kPageDown); }
  /// `is_final` is false while a thumb is still being dragged.
  void ScrollTo(bool is_final, int32_t position);
  void EndScroll() { Scroll(TextEditor::ScrollAction::kEnd); }

  /// The system's editor, made by now if it can be. Null without an application or where the system has none.
  TextEditor* GetHost() { return EnsureHost() ? host_.get() : nullptr; }

  /// Hands over a character or a message of an input method. Empty when the editor has no use for it.
  std::optional<intptr_t> ForwardMessage(const TextEditor::Message& message);

  /// Ignores every alpha: the text is as transparent as what lies under it.
  bool Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t parent_alpha) override;

 private:
  bool HandleDblClick(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleMouseUp(KivPoint point, uint32_t button, uint32_t keys) override;
  bool HandleMouseMove(KivPoint point, uint32_t keys) override;
  bool HandleMouseWheel(KivPoint point, uint32_t keys, int32_t delta) override;
  void HandleKeyDown(uint32_t code, uint32_t repeats, uint32_t flags) override;
  void HandleKeyUp(uint32_t code, uint32_t repeats, uint32_t flags) override;
  void HandleFocusChanged(bool gained) override;
  void HandleResize(KivSize old_size, KivSize new_size) override;

  /// Makes the editor, once, as soon as there is an application. True from then on, even if the system had none.
  bool EnsureHost();
  /// Calls a member of the editor, and only then lets listeners hear what that has changed. What Apply does is the
  /// program's own, so it raises no text_changed_event; Input is the user's.
  template <auto Operation, class... Args>
  void Apply(const Args&... args);
  template <auto Operation, class... Args>
  void Input(const Args&... args);
  void AnnounceChanges(bool by_user);

  void SetStyleFlag(bool TextEditor::Style::*flag, bool value);
  void Scroll(TextEditor::ScrollAction action, int32_t position = 0);

  std::string font_name_;
  Graphic::Color text_color_ = 0;
  TextEditor::Style style_;
  uint32_t max_length_ = TextEditor::kDefaultMaxLength;
  ScrollModel scroll_info_ = TextEditor::kNoScrolling;
  bool host_created_ = false;
  std::unique_ptr<TextEditor> host_;
};

}  // namespace Kiv
