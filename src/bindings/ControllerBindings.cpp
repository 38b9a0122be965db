#include "bindings/ClassBindings.h"
#include "bindings/Conventions.h"
#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/ListView.h"
#include "controls/RadioButton.h"
#include "controls/ScrollBar.h"
#include "controls/ScrollView.h"
#include "controls/Window.h"

// Scripts call a controller's methods on its view, whose userdata is the receiver of each of them. A controller class
// has the "Object" methods too, and they act on the view, but it names no script base: it is no kind of object.
namespace Kiv::Bindings {
namespace {

using LuaBinder::ClassScope;
using LuaBinder::Def;
using LuaBinder::Method;

}  // namespace

template <class Button>
void DescribeCheckable(const ClassScope& scope) {
  DescribeObject(scope);
  scope[{
      Def("GetChecked", Method<&CheckableButton::GetChecked, Button>),
      Def("SetChecked", Method<&CheckableButton::SetChecked, Button>),
  }];
}

template <class Bar>
void DescribeScrollBar(const ClassScope& scope) {
  DescribeObject(scope);
  scope[{
      Def("GetPageSize", Method<&ScrollBar::GetPageSize, Bar>),
      Def("SetPageSize", Method<&ScrollBar::SetPageSize, Bar>),
      Def("GetScrollStep", Method<&ScrollBar::GetScrollStep, Bar>),
      Def("SetScrollStep", Method<&ScrollBar::SetScrollStep, Bar>),
      Def("GetPosition", Method<&ScrollBar::GetPosition, Bar>),
      Def("SetPosition", Method<&ScrollBar::SetPosition, Bar>),
      Def("GetRange", Method<&ScrollBar::GetRange, Bar>),
      // The lower end is set first, and the two are not put in order.
      Def("SetRange", Method<&ScrollBar::SetRange, Bar>),
  }];
}

template void DescribeCheckable<CheckBox>(const ClassScope& scope);
template void DescribeCheckable<RadioButton>(const ClassScope& scope);
template void DescribeScrollBar<HScrollBar>(const ClassScope& scope);
template void DescribeScrollBar<VScrollBar>(const ClassScope& scope);

void DescribeScrollView(const ClassScope& scope) {
  DescribeObject(scope);
  scope[{
      Def("GetScrollStep", Method<&ScrollingController::GetScrollStep, ScrollView>),
      Def("SetScrollStep", Method<&ScrollingController::SetScrollStep, ScrollView>),
      Def("GetAutoHideVert", Method<&ScrollView::GetAutoHideVert>),
      Def("SetAutoHideVert", Method<&ScrollView::SetAutoHideVert>),
      Def("GetAutoHideHorz", Method<&ScrollView::GetAutoHideHorz>),
      Def("SetAutoHideHorz", Method<&ScrollView::SetAutoHideHorz>),
      Def("Scroll", Method<&ScrollingController::Scroll, ScrollView>),
  }];
}

void DescribeListView(const ClassScope& scope) {
  DescribeObject(scope);
  scope[{
      Def("GetSelectItem", Method<&ListView::GetSelectItem>),
      Def("SetSelectItem", Method<&ListView::SetSelectItem>),
      Def("GetItemCount", Method<&ListView::GetItemCount>),
      Def("ClearItems", Method<&ListView::ClearItems>),
      Def("GetItem", Method<&ListView::GetItem>),
      Def("DeleteItem", Method<&ListView::DeleteItem>),
      Def("InsertItem", Method<&ListView::InsertItem>),
      Def("AddItem", Method<&ListView::AddItem>),
  }];
}

void DescribeEdit(const ClassScope& scope) {
  DescribeObject(scope);
  scope[{
      Def("GetLineCount", Method<&Edit::GetLineCount>),
      Def("SetSel", Method<&Edit::SetSel>),
      Def("GetSel", Method<&Edit::GetSel>),
      Def("GetMaxLength", Method<&Edit::GetMaxLength>),
      Def("SetMaxLength", Method<&Edit::SetMaxLength>),
      Def("GetMultiline", Method<&Edit::GetMultiline>),
      Def("SetMultiline", Method<&Edit::SetMultiline>),
      Def("GetReadOnly", Method<&Edit::GetReadOnly>),
      Def("SetReadOnly", Method<&Edit::SetReadOnly>),
      Def("SetTextColor", Method<&Edit::SetTextColor>),
      Def("GetTextColor", Method<&Edit::GetTextColor>),
      Def("SetFont", Method<&Edit::SetFont>),
      Def("GetFont", Method<&Edit::GetFont>),
      Def("SetText", Method<&Edit::SetText>),  // Any value, as its text: nil and tables give the empty one.
      Def("GetText", Method<&Edit::GetText>),
  }];
}

// The limits of the window's size stay with descriptions.
void DescribeWindow(const ClassScope& scope) {
  DescribeObject(scope);
  scope[{
      Def("IsTopMost", Method<&Window::IsTopMost>),
      Def("SetTopMost", Method<&Window::SetTopMost>),
      Def("SetForegroundWindow", Method<&Window::SetForegroundWindow>),
      Def("CloseWindow", Method<&Window::CloseWindow>),
      Def("HideWindow", Method<&Window::HideWindow>),
      Def("ShowWindow", Method<&Window::ShowWindow>),
      Def("SetCaption", Method<&Window::SetCaption>),
  }];
}

}  // namespace Kiv::Bindings
