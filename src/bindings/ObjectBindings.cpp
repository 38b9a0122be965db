#include <optional>

#include "bindings/ClassBindings.h"
#include "bindings/Conventions.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::ClassScope;
using LuaBinder::Def;
using LuaBinder::Method;

// Scripts place objects as their users see them, so a rectangle or a margin they set also moves what is anchored
// to it. Layouts are the ones that set them quietly.
void SetRect(UIObject& object, KivRect rect) { object.SetRect(rect, true); }
void SetMargin(UIObject& object, KivRect margin) { object.SetMargin(margin, true); }

// These answer nothing to scripts.
void SetFocus(UIObject& object, bool focus) { object.SetFocus(focus); }
// Only a boolean says whether to flush: anything else, 0 among them, leaves the default.
void UnlockUpdate(UIObject& object, std::optional<bool> flush) { object.UnlockUpdate(flush.value_or(true)); }

// The object keeps the function in its userdata, so a function that names its object keeps it no longer than that.
void AttachEvent(Object& object, std::string_view event_name, const KeptFunction& function) {
  object.AddEventListener(event_name, function.function);
}

}  // namespace

void DescribeObject(const ClassScope& scope) {
  scope.AddBaseClass(Object::kTypeName);
  scope[{
      Def("AttachEvent", Method<&AttachEvent>),
      Def("DetachEvent", Method<&Object::RemoveEventListener>),
      Def("SetID", Method<&Object::SetName>),
      Def("GetID", Method<&Object::GetName>),
      // The object's own class only: a view is no "UIObject" here, though it passes for one.
      Def("IsType", Method<&KivObject::IsType, Object>),
  }];
}

void DescribeUIObject(const ClassScope& scope) {
  scope.AddBaseClass(UIObject::kTypeName);
  DescribeObject(scope);
  scope[{
      Def("UnlockUpdate", Method<&UnlockUpdate>),
      Def("LockUpdate", Method<&UIObject::LockUpdate>),
      Def("Update", Method<&UIObject::Update>),
      Def("GetRoot", Method<&UIObject::GetRoot>),
      Def("GetParent", Method<&UIObject::GetParent>),
      Def("GetNextObject", Method<&UIObject::GetNextObject>),
      Def("IsFocused", Method<&UIObject::IsFocused>),
      Def("SetFocus", Method<&SetFocus>),
      Def("SetMetadata", Method<&UIObject::SetMetadata>),
      Def("GetMetadata", Method<&UIObject::GetMetadata>),
      Def("SetMetadataType", Method<&UIObject::SetMetadataType>),
      Def("GetMetadataType", Method<&UIObject::GetMetadataType>),
      Def("SetValue", Method<&UIObject::SetValue>),
      Def("GetValue", Method<&UIObject::GetValue>),
      Def("SetAnchors", Method<&UIObject::SetAnchors>),  // uint8_t: clamped to 0..255
      Def("GetAnchors", Method<&UIObject::GetAnchors>),
      Def("SetAutoSize", Method<&UIObject::SetAutoSize>),
      Def("GetAutoSize", Method<&UIObject::GetAutoSize>),
      Def("SetEnable", Method<&UIObject::SetEnable>),
      Def("GetEnable", Method<&UIObject::GetEnable>),
      Def("SetVisible", Method<&UIObject::SetVisible>),
      Def("GetVisible", Method<&UIObject::GetVisible>),
      Def("SetAlpha", Method<&UIObject::SetAlpha>),  // uint8_t: clamped to 0..255
      Def("GetAlpha", Method<&UIObject::GetAlpha>),
      Def("GetRootRect", Method<&UIObject::GetRootRect>),
      Def("SetMargin", Method<&SetMargin>),  // KivRect: four integers
      Def("GetMargin", Method<&UIObject::GetMargin>),
      Def("SetRect", Method<&SetRect>),
      Def("GetRect", Method<&UIObject::GetRect>),
      Def("SetSize", Method<&UIObject::SetSize>),
      Def("GetSize", Method<&UIObject::GetSize>),
      Def("SetPos", Method<&UIObject::SetPos>),
      Def("GetPos", Method<&UIObject::GetPos>),
  }];
}

}  // namespace Kiv::Bindings
