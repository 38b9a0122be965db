#include "controls/TextBox.h"

#include "app/Application.h"
#include "app/view/MouseButton.h"

namespace Kiv {
namespace {

bool SameScrolling(const ScrollModel& a, const ScrollModel& b) {
  return a.min == b.min && a.max == b.max && a.page == b.page && a.position == b.position;
}

}  // namespace

KivData TextBox::GetValue() {
  if (!EnsureHost()) return {};
  const RefPtr self(this);
  return RaiseGetValue(host_ ? host_->GetText() : std::string());
}

void TextBox::SetValue(const KivData& value) {
  if (!EnsureHost()) return;
  const RefPtr self(this);
  const KivData accepted = RaiseSetValue(value);
  if (accepted.IsStringOrNumber()) Apply<&TextEditor::SetText>(std::string_view(accepted.GetString()));
  Update();
}

void TextBox::SetFont(std::string_view name) {
  if (!EnsureHost() || name == font_name_) return;
  const RefPtr self(this);
  font_name_ = name;
  if (const Font* const font = GetApplication()->FindFont(name)) Apply<&TextEditor::SetFont>(*font);
  Update();
}

void TextBox::SetTextColor(Graphic::Color color) {
  if (!EnsureHost() || color == text_color_) return;
  const RefPtr self(this);
  text_color_ = color;
  Apply<&TextEditor::SetTextColor>(color);
  Update();
}

uint32_t TextBox::GetMaxLength() { return GetHost() ? host_->GetMaxLength() : 0; }

void TextBox::SetMaxLength(uint32_t length) {
  if (!EnsureHost() || length == max_length_) return;
  const RefPtr self(this);
  max_length_ = length;
  Apply<&TextEditor::SetMaxLength>(length);
  Update();
}

std::tuple<int32_t, int32_t> TextBox::GetSel() { return GetHost() ? host_->GetSel() : std::tuple(0, 0); }

void TextBox::SetSel(int32_t start, int32_t end) {
  if (GetHost()) Apply<&TextEditor::SetSel>(start, end);
}

int32_t TextBox::GetLineCount() {
  if (!EnsureHost()) return 0;
  return host_ ? host_->GetLineCount() : 1;
}

void TextBox::ScrollTo(bool is_final, int32_t position) {
  Scroll(is_final ? TextEditor::ScrollAction::kThumbPosition : TextEditor::ScrollAction::kThumbTrack, position);
}

std::optional<intptr_t> TextBox::ForwardMessage(const TextEditor::Message& message) {
  if (!GetHost()) return std::nullopt;
  const RefPtr self(this);
  const std::optional<intptr_t> result = host_->HandleMessage(message);
  AnnounceChanges(true);
  return result;
}

// The editor only notes what it invalidates, and its owner hears of that at its next operation; a paint reaches no one.
bool TextBox::Draw(Graphic::Canvas& canvas, const KivRect& clip, uint8_t) {
  if (!GetHost()) return false;
  host_->Draw(canvas, clip);
  return true;
}

bool TextBox::HandleDblClick(KivPoint point, uint32_t button, uint32_t keys) {
  if (button == MouseButton::kLeft)
    Input<&TextEditor::HandleMouse>(TextEditor::MouseAction::kLeftDblClick, point, keys);
  return false;
}

bool TextBox::HandleMouseDown(KivPoint point, uint32_t button, uint32_t keys) {
  if (!EnsureHost()) return false;
  const RefPtr self(this);
  SetFocus(true);
  if (button == MouseButton::kLeft) Input<&TextEditor::HandleMouse>(TextEditor::MouseAction::kLeftDown, point, keys);
  if (button == MouseButton::kRight) Input<&TextEditor::HandleMouse>(TextEditor::MouseAction::kRightDown, point, keys);
  return false;
}

bool TextBox::HandleMouseUp(KivPoint point, uint32_t button, uint32_t keys) {
  if (button == MouseButton::kLeft) Input<&TextEditor::HandleMouse>(TextEditor::MouseAction::kLeftUp, point, keys);
  if (button == MouseButton::kRight) Input<&TextEditor::HandleMouse>(TextEditor::MouseAction::kRightUp, point, keys);
  return false;
}

bool TextBox::HandleMouseMove(KivPoint point, uint32_t keys) {
  Input<&TextEditor::HandleMouse>(TextEditor::MouseAction::kMove, point, keys);
  return false;
}

// One line for each turn, and only where there are lines to scroll. The container would otherwise offer a turn that
// nothing under the mouse handled to the focus, so a focused text box under the mouse would scroll twice.
bool TextBox::HandleMouseWheel(KivPoint, uint32_t, int32_t delta) {
  if (delta == 0 || !GetMultiline()) return false;
  Scroll(delta < 0 ? TextEditor::ScrollAction::kLineDown : TextEditor::ScrollAction::kLineUp);
  return true;
}

void TextBox::HandleKeyDown(uint32_t code, uint32_t repeats, uint32_t flags) {
  Input<&TextEditor::HandleKey>(true, code, repeats, flags);
}

void TextBox::HandleKeyUp(uint32_t code, uint32_t repeats, uint32_t flags) {
  Input<&TextEditor::HandleKey>(false, code, repeats, flags);
}

void TextBox::HandleFocusChanged(bool gained) { Input<&TextEditor::HandleFocusChanged>(gained); }

void TextBox::HandleResize(KivSize old_size, KivSize new_size) {
  const RefPtr self(this);
  UIObject::HandleResize(old_size, new_size);
  if (host_) Apply<&TextEditor::FitToOwner>();
}

bool TextBox::EnsureHost() {
  if (host_created_) return true;
  Application* const application = GetApplication();
  if (!application) return false;
  host_created_ = true;
  const Font* const named = font_name_.empty() ? nullptr : application->FindFont(font_name_);
  host_ = TextEditor::Create(*this, named ? *named : application->GetDefaultFont());
  if (!host_) return true;
  host_->FitToOwner();
  host_->SetTextColor(text_color_);
  host_->SetStyle(style_);
  host_->SetMaxLength(max_length_);
  // What making the editor changed is for the next operation to announce, since this one may be a paint.
  return true;
}

template <auto Operation, class... Args>
void TextBox::Apply(const Args&... args) {
  if (!host_) return;
  const RefPtr self(this);
  (host_.get()->*Operation)(args...);
  AnnounceChanges(false);
}

template <auto Operation, class... Args>
void TextBox::Input(const Args&... args) {
  if (!GetHost()) return;
  const RefPtr self(this);
  (host_.get()->*Operation)(args...);
  AnnounceChanges(true);
}

// Each listener may change the text box again, which announces its own changes before this goes on.
void TextBox::AnnounceChanges(bool by_user) {
  const TextEditor::Changes changes = host_->TakeChanges();
  const ScrollModel scrolling = host_->GetScrollInfo();
  if (!changes.dirty.IsEmpty()) Invalidate(changes.dirty);
  if (!SameScrolling(scrolling, scroll_info_)) {
    scroll_info_ = scrolling;
    scroll_info_event.Raise(this);
  }
  if (changes.edited && by_user) text_changed_event.Raise(this);
}

void TextBox::SetStyleFlag(bool TextEditor::Style::*flag, bool value) {
  if (!EnsureHost() || style_.*flag == value) return;
  const RefPtr self(this);
  style_.*flag = value;
  Apply<&TextEditor::SetStyle>(style_);
  Update();
}

void TextBox::Scroll(TextEditor::ScrollAction action, int32_t position) {
  if (GetHost()) Apply<&TextEditor::Scroll>(action, position);
}

}  // namespace Kiv
