/*
 * Joins a text box and an optional scroll bar, both found by name among the view's children, into
 * one text field. The getters and setters pass through to the text box. Scrolling runs both ways:
 * the bar's events reach OnBarEvent, which scrolls the text, and the text box's scroll_info_event
 * reaches UpdateBar, which copies range, page and position to the bar. OnAttach connects both ways
 * and then calls UpdateBar once by hand.
 */
#include "controls/Edit.h"

#include <algorithm>
#include <cstdint>

#include "app/view/View.h"
#include "controls/ScrollBar.h"
#include "controls/TextBox.h"

namespace Kiv {
namespace {

constexpr std::string_view kTextBoxName = "Edit";
constexpr std::string_view kBarViewName = "VertScrollBar";
constexpr std::string_view kOnTextChange = "OnTextChange";

}  // namespace

// Calls `Operation` on the text box, or answers what its result type gives by default.
template <auto Operation, class... Args>
auto Edit::Forward(const Args&... args) const {
  using Result = decltype((std::declval<TextBox&>().*Operation)(args...));
  // The reference keeps the text box alive while the operation runs.
  const RefPtr text_box = FindTextBox();
  if (!text_box) return Result();
  return (text_box.get()->*Operation)(args...);
}

std::string Edit::GetText() const {
  const RefPtr text_box = FindTextBox();
  return text_box ? text_box->GetValue().GetString() : std::string();
}

void Edit::SetText(const KivData& text) { Forward<&TextBox::SetValue>(KivData(text.GetString())); }

std::string Edit::GetFont() const { return Forward<&TextBox::GetFont>(); }

void Edit::SetFont(std::string_view name) { Forward<&TextBox::SetFont>(name); }

Graphic::Color Edit::GetTextColor() const { return Forward<&TextBox::GetTextColor>(); }

void Edit::SetTextColor(Graphic::Color color) { Forward<&TextBox::SetTextColor>(color); }

uint32_t Edit::GetMaxLength() const { return Forward<&TextBox::GetMaxLength>(); }

void Edit::SetMaxLength(uint32_t length) { Forward<&TextBox::SetMaxLength>(length); }

bool Edit::GetMultiline() const { return Forward<&TextBox::GetMultiline>(); }

void Edit::SetMultiline(bool multiline) { Forward<&TextBox::SetMultiline>(multiline); }

bool Edit::GetReadOnly() const { return Forward<&TextBox::GetReadOnly>(); }

void Edit::SetReadOnly(bool read_only) { Forward<&TextBox::SetReadOnly>(read_only); }

std::tuple<int32_t, int32_t> Edit::GetSel() const { return Forward<&TextBox::GetSel>(); }

void Edit::SetSel(int32_t start, int32_t end) { Forward<&TextBox::SetSel>(start, end); }

int32_t Edit::GetLineCount() const { return Forward<&TextBox::GetLineCount>(); }

void Edit::OnAttach(Application* application) {
  Controller::OnAttach(application);
  if (!GetView()) return;
  if (TextBox* const text_box = FindTextBox()) {
    Listen<&Edit::OnTextChanged>(text_box->text_changed_event);
    Listen<&Edit::UpdateBar>(text_box->scroll_info_event);
  }
  if (const RefPtr bar_view = FindBarView()) {
    // Starts hidden, and UpdateBar below shows it again if the text does not fit. Without a
    // VScrollBar controller UpdateBar returns early, so the view stays hidden.
    bar_view->SetVisible(false);
    // Hiding it reaches scripts, which may have taken the view apart.
    if (GetView()) Listen<&Edit::OnBarEvent>(bar_view->custom_event);
  }
  // The text box may hold more than it shows already, and tells only of what changes from here on.
  if (GetView()) UpdateBar();
}

void Edit::OnTextChanged() { GetView()->FireCustomEvent(kOnTextChange); }

void Edit::OnBarEvent(UIObject*, std::string_view name, const KivData&, KivData&) {
  const RefPtr text_box = FindTextBox();
  if (!text_box) return;
  // The position is read from the bar, not from the event's arguments, and is 0 when the bar is
  // gone.
  const auto bar_position = [this] {
    const ScrollBar* const bar = FindBar();
    return bar ? bar->GetPosition() : 0;
  };
  if (name == ScrollEvent::kDec) {
    text_box->LineScroll(true);
  } else if (name == ScrollEvent::kInc) {
    text_box->LineScroll(false);
  } else if (name == ScrollEvent::kDecPage) {
    text_box->PageScroll(true);
  } else if (name == ScrollEvent::kIncPage) {
    text_box->PageScroll(false);
  } else if (name == ScrollEvent::kThumbPosition) {
    // The flag is true for this event alone. Tracking and the corrections in UpdateBar pass false.
    text_box->ScrollTo(true, bar_position());
  } else if (name == ScrollEvent::kThumbTrack) {
    text_box->ScrollTo(false, bar_position());
  } else if (name == ScrollEvent::kEndScroll) {
    text_box->EndScroll();
  }
}

// The bar shows only while the text does not fit. A position beyond the last page scrolls the text back, which comes
// back here before the bar is given the values.
void Edit::UpdateBar() {
  const RefPtr text_box = FindTextBox();
  const RefPtr bar_view = FindBarView();
  const RefPtr bar = FindBar();
  // The bar view needs no check of its own, because FindBar goes through FindBarView and finds
  // nothing without it.
  if (!text_box || !bar) return;
  const ScrollModel info = text_box->GetScrollInfo();
  // The sum is made in 64 bits, so that it cannot overflow. With min 0 and max 100, a page of 30
  // shows the bar and a page of 100 hides it.
  bar_view->SetVisible(int64_t{info.page} + info.min < info.max);

  int32_t position = info.position;
  // The last page starts at max minus page. With max 100, page 30 and position 80, the sum of 110
  // is too large, and the text goes back to 70. The lower limit keeps a very large page from
  // leaving the range of int32_t.
  if (int64_t{info.position} + info.page > info.max) {
    position = static_cast<int32_t>(std::max<int64_t>(int64_t{info.max} - info.page, INT32_MIN));
    text_box->ScrollTo(false, position);
  } else if (info.position < info.min) {
    position = info.min;
    text_box->ScrollTo(false, position);
  }
  bar->SetMin(info.min);
  bar->SetMax(info.max);
  bar->SetPageSize(info.page);
  // This is the corrected position. The one in info was read before the scrolling above and may be
  // out of date.
  bar->SetPosition(position);
}

// Looked up at each use and not stored, so no pointer is left behind when a script removes the
// child.
TextBox* Edit::FindTextBox() const {
  const View* const view = GetView();
  return view ? ObjectCast<TextBox>(view->GetChild(kTextBoxName)) : nullptr;
}

View* Edit::FindBarView() const {
  const View* const view = GetView();
  return view ? view->FindChildView(kBarViewName) : nullptr;
}

ScrollBar* Edit::FindBar() const {
  const View* const bar_view = FindBarView();
  // Only a vertical bar counts, though the result is its base type.
  return bar_view ? ObjectCast<VScrollBar>(bar_view->GetController()) : nullptr;
}

}  // namespace Kiv
