#include "app/view/Texture.h"
#include "bindings/ClassBindings.h"
#include "bindings/Conventions.h"
#include "controls/Image.h"
#include "controls/Text.h"
#include "controls/TextBox.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::ClassScope;
using LuaBinder::Def;
using LuaBinder::Method;

int32_t GetVersion() { return kPlatformVersion; }
int32_t GetMinVersion() { return kMinPlatformVersion; }

}  // namespace

void DescribeView(const ClassScope& scope) {
  scope.AddBaseClass(View::kTypeName);
  DescribeUIObject(scope);
  scope[{
      Def("__index", ViewIndex),
      Def("DoLayout", Method<&View::DoLayout>),
      Def("HitTest", Method<&UIObject::HitTest, View>),
      Def("GetTexture", Method<&View::GetTexture>),
      Def("GetTemplate", Method<&View::GetTemplate>),
      Def("GetController", Method<&View::GetController>),
      Def("GetUIObject", Method<&View::GetUIObject>),
      Def("GetPrevChild", Method<&View::GetPrevChild>),
      Def("GetNextChild", Method<&View::GetNextChild>),
      Def("GetLastChild", Method<&View::GetLastChild>),
      Def("GetFirstChild", Method<&View::GetFirstChild>),
      Def("GetChild", Method<&View::GetChild>),
      Def("ClearChildren", Method<&View::ClearChildren>),
      Def("DeleteChild", Method<&View::DeleteChild>),
      Def("InsertChild", Method<&View::InsertChild>),
      Def("AddChild", Method<&View::AddChild>),
      Def("SetRelativePos", Method<&View::SetRelativePos>),
      Def("GetRelativePos", Method<&View::GetRelativePos>),
      Def("SetLayered", Method<&View::SetLayered>),
      Def("GetLayered", Method<&View::GetLayered>),
      Def("SetFloating", Method<&View::SetFloating>),
      Def("GetFloating", Method<&View::IsFloating>),
      Def("IsFloating", Method<&View::IsFloating>),
  }];
  RegisterConstructor<View>(scope, "UI");
}

void DescribeImage(const ClassScope& scope) {
  scope.AddBaseClass(Image::kTypeName);
  DescribeUIObject(scope);
  scope[{
      Def("SetStretch", Method<&Image::SetStretch>),  // Any uint32: a mode without a name draws nothing.
      Def("GetStretch", Method<&Image::GetStretch>),
  }];
  RegisterConstructor<Image, kAutoSized>(scope, "UI");
}

void DescribeText(const ClassScope& scope) {
  scope.AddBaseClass(Text::kTypeName);
  DescribeUIObject(scope);
  scope[{
      Def("MeasureTextSize", Method<&Text::MeasureTextSize>),
      Def("SetEllipsis", Method<&Text::SetEllipsis>),
      Def("GetEllipsis", Method<&Text::GetEllipsis>),
      Def("SetMultiline", Method<&Text::SetMultiline>),
      Def("GetMultiline", Method<&Text::GetMultiline>),
      Def("SetAlign", Method<&Text::SetAlign>),
      Def("GetAlign", Method<&Text::GetAlign>),
      Def("SetTextColor", Method<&Text::SetTextColor>),  // uint32: clamped, not wrapped
      Def("GetTextColor", Method<&Text::GetTextColor>),
      Def("SetFont", Method<&Text::SetFont>),
      Def("GetFont", Method<&Text::GetFont>),
  }];
  RegisterConstructor<Text, kAutoSized>(scope, "UI");
}

void DescribeTextBox(const ClassScope& scope) {
  scope.AddBaseClass(TextBox::kTypeName);
  DescribeUIObject(scope);
  scope[{
      Def("GetLineCount", Method<&TextBox::GetLineCount>),
      Def("SetSel", Method<&TextBox::SetSel>),
      Def("GetSel", Method<&TextBox::GetSel>),
      Def("GetMaxLength", Method<&TextBox::GetMaxLength>),
      Def("SetMaxLength", Method<&TextBox::SetMaxLength>),
      Def("GetPassword", Method<&TextBox::GetPassword>),
      Def("SetPassword", Method<&TextBox::SetPassword>),
      Def("GetMultiline", Method<&TextBox::GetMultiline>),
      Def("SetMultiline", Method<&TextBox::SetMultiline>),
      Def("GetReadOnly", Method<&TextBox::GetReadOnly>),
      Def("SetReadOnly", Method<&TextBox::SetReadOnly>),
      Def("SetTextColor", Method<&TextBox::SetTextColor>),
      Def("GetTextColor", Method<&TextBox::GetTextColor>),
      Def("SetFont", Method<&TextBox::SetFont>),
      Def("GetFont", Method<&TextBox::GetFont>),
      Def("SetValue", Method<&UIObject::SetValue, TextBox>),
      Def("GetValue", Method<&UIObject::GetValue, TextBox>),
  }];
  RegisterConstructor<TextBox>(scope, "UI");
}

void RegisterPlatform(lua_State* L) {
  LuaBinder::LuaNamespace(L, "Platform")[{
      Def("GetVersion", Method<&GetVersion>),
      Def("GetMinVersion", Method<&GetMinVersion>),
  }];
}

}  // namespace Kiv::Bindings
