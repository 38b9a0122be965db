#include "app/view/ScriptBridge.h"
#include "app/view/UIObject.h"

namespace Kiv {
namespace {

// The function's result replaces the value, so one that returns nothing makes it null.
void CallForValue(const LuaRef& function, UIObject* sender, KivData& value, const KivData& given) {
  if (auto result = LuaCaller(function).CallForResult(sender, given)) value = std::move(*result);
}

// A function that returns nothing leaves the answer to the other listeners.
void CallForAnswer(const LuaRef& function, UIObject* sender, std::string_view name, const KivData& in, KivData& out) {
  if (auto result = LuaCaller(function).CallForResult(sender, name, in); result && !result->IsNull()) {
    out = std::move(*result);
  }
}

constexpr ScriptEvent<UIObject> kUIObjectScriptBridge[] = {
    {"OnClick", Bridge<&UIObject::click_event>},
    {"OnDblClick", Bridge<&UIObject::dbl_click_event>},
    {"OnMouseDown", Bridge<&UIObject::mouse_down_event>},
    {"OnMouseUp", Bridge<&UIObject::mouse_up_event>},
    {"OnMouseMove", Bridge<&UIObject::mouse_move_event>},
    {"OnMouseHover", Bridge<&UIObject::mouse_hover_event>},
    {"OnMouseEnter", Bridge<&UIObject::mouse_enter_event>},
    {"OnMouseLeave", Bridge<&UIObject::mouse_leave_event>},
    {"OnMouseWheel", Bridge<&UIObject::mouse_wheel_event>},
    {"OnKeyDown", Bridge<&UIObject::key_down_event>},
    {"OnKeyUp", Bridge<&UIObject::key_up_event>},
    {"OnMove", Bridge<&UIObject::move_event>},
    {"OnResize", Bridge<&UIObject::resize_event>},
    {"OnFocusChanged", Bridge<&UIObject::focus_changed_event>},
    {"OnVisibleChanged", Bridge<&UIObject::visible_changed_event>},
    {"OnEnabledChanged", Bridge<&UIObject::enabled_changed_event>},
    {"OnSelectedChanged", Bridge<&UIObject::selected_changed_event>},
    {"OnSetValue", Bridge<&UIObject::set_value_event, CallForValue>},
    {"OnGetValue", Bridge<&UIObject::get_value_event, CallForValue>},
    {"OnCustomEvent", Bridge<&UIObject::custom_event, CallForAnswer>},
};

}  // namespace

void UIObject::AddEventListener(std::string_view event_name, const LuaRef& function) {
  AddScriptListener(kUIObjectScriptBridge, *this, script_listeners_, event_name, function);
}

void UIObject::RemoveEventListener(std::string_view event_name) { script_listeners_.Remove(event_name); }

}  // namespace Kiv
