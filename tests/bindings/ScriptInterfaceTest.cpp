#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/Package.h"
#include "support/Test.h"

// What scripts are given is a contract with every package: a method that goes missing breaks one, and one that
// appears becomes a name that packages start to rely on. So each class and table is held to its exact list.
namespace Kiv {
namespace {

using Testing::TestApp;
using Names = std::vector<std::string>;

Names Join(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string Listed(Names names) {
  std::ranges::sort(names);
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// The names of a table's string keys, sorted, without the ones that the runtime keeps for itself.
constexpr const char* kKeysOf = R"(
  function keys(t, base)
    local names = {}
    for name in pairs(base and t.__base or t) do
      if type(name) == 'string' and (base or name:sub(1, 2) ~= '__') then names[#names + 1] = name end
    end
    table.sort(names)
    return table.concat(names, ',')
  end)";

const Names kObject = {"AttachEvent", "DetachEvent", "SetID", "GetID", "IsType"};
const Names kUIObject = {"UnlockUpdate",    "LockUpdate", "Update",      "GetRoot",     "GetParent",   "GetNextObject",
                         "IsFocused",       "SetFocus",   "SetMetadata", "GetMetadata", "SetValue",    "GetValue",
                         "SetMetadataType", "SetAnchors", "GetAnchors",  "SetAutoSize", "GetAutoSize", "SetEnable",
                         "GetMetadataType", "GetEnable",  "SetVisible",  "GetVisible",  "SetAlpha",    "GetAlpha",
                         "GetRootRect",     "SetMargin",  "GetMargin",   "SetRect",     "GetRect",     "SetSize",
                         "GetSize",         "SetPos",     "GetPos"};
const Names kAnimation = {"SetRepeats", "Stop", "Start",    "SetDelay", "SetAcceleration",
                          "SetFrames",  "Bind", "SetStart", "SetEnd"};
const Names kScrollBar = {"GetPageSize", "SetPageSize", "GetScrollStep", "SetScrollStep",
                          "GetPosition", "SetPosition", "GetRange",      "SetRange"};
const Names kCheckable = {"GetChecked", "SetChecked"};
const Names kTextInput = {"GetLineCount", "SetSel",       "GetSel",      "GetMaxLength", "SetMaxLength",
                          "GetMultiline", "SetMultiline", "GetReadOnly", "SetReadOnly",  "SetTextColor",
                          "GetTextColor", "SetFont",      "GetFont"};

TEST(ScriptInterfaceTest, EveryClassHasExactlyItsMethodsAndBases) {
  TestApp app;
  app.Eval(kKeysOf);
  const struct {
    const char* name;
    Names methods;
    Names bases;
  } classes[] = {
      {"View",
       Join({kObject, kUIObject, {"DoLayout",       "HitTest",        "GetTexture",   "GetTemplate",  "GetController",
                                  "GetUIObject",    "GetPrevChild",   "GetNextChild", "GetLastChild", "GetFirstChild",
                                  "GetChild",       "ClearChildren",  "DeleteChild",  "InsertChild",  "AddChild",
                                  "SetRelativePos", "GetRelativePos", "SetLayered",   "GetLayered",   "SetFloating",
                                  "GetFloating",    "IsFloating"}}),
       {"Object", "UIObject", "View"}},
      {"Text",
       Join({kObject,
             kUIObject,
             {"MeasureTextSize", "SetEllipsis", "GetEllipsis", "SetMultiline", "GetMultiline", "SetAlign", "GetAlign",
              "SetTextColor", "GetTextColor", "SetFont", "GetFont"}}),
       {"Object", "UIObject", "Text"}},
      {"Image", Join({kObject, kUIObject, {"SetStretch", "GetStretch"}}), {"Object", "UIObject", "Image"}},
      {"Canvas",
       Join({kObject,
             kUIObject,
             {"CreateRadialGradient",
              "CreateLinearGradient",
              "DrawCanvas",
              "DrawView",
              "DrawText",
              "DrawImage",
              "DrawEllipse",
              "DrawCircle",
              "DrawRectangle",
              "DrawLine",
              "Stroke",
              "Fill",
              "Clip",
              "Ellipse",
              "Circle",
              "Rectangle",
              "Arc",
              "QuadraticCurveTo",
              "BezierCurveTo",
              "ArcTo",
              "LineTo",
              "MoveTo",
              "ClosePath",
              "BeginPath",
              "ClearRect",
              "Clear",
              "SetGlobalBlendMode",
              "SetGlobalAlpha",
              "SetDrawMode",
              "SetStrokeJoin",
              "SetStrokeCap",
              "SetStrokeWidth",
              "SetLineDashStyle",
              "SetDrawStyle",
              "SetStrokeStyle",
              "SetFillStyle",
              "Translate",
              "Scale",
              "Rotate",
              "Save",
              "Restore"}}),
       {"Object", "UIObject", "Canvas"}},
      {"TextBox",
       Join({kObject, kUIObject, kTextInput, {"GetPassword", "SetPassword"}}),
       {"Object", "UIObject", "TextBox"}},
      {"Gradient", Join({kObject, {"AddColorStop"}}), {"Object", "Gradient"}},
      {"Texture", Join({kObject, {"SetVisible", "GetVisible", "SetValue", "GetValue"}}), {"Object", "Texture"}},
      {"Template", Join({kObject, {"CreateView"}}), {"Object", "Template"}},
      {"Timer", Join({kObject, {"SetInterval", "Stop", "Start"}}), {"Object", "Timer"}},
      {"AlphaAnimation",
       Join({kObject, kAnimation}),
       {"Object", "Animation", "TweenAnimation", "UIObjectAnimation", "AlphaAnimation"}},
      {"PosAnimation",
       Join({kObject, kAnimation}),
       {"Object", "Animation", "TweenAnimation", "UIObjectAnimation", "PosAnimation"}},
      {"RectAnimation",
       Join({kObject, kAnimation}),
       {"Object", "Animation", "TweenAnimation", "UIObjectAnimation", "RectAnimation"}},
      {"SizeAnimation",
       Join({kObject, kAnimation}),
       {"Object", "Animation", "TweenAnimation", "UIObjectAnimation", "SizeAnimation"}},
      // A controller class has the methods of "Object" but is no kind of object of its own.
      {"CheckBox", Join({kObject, kCheckable}), {"Object"}},
      {"RadioButton", Join({kObject, kCheckable}), {"Object"}},
      {"HScrollBar", Join({kObject, kScrollBar}), {"Object"}},
      {"VScrollBar", Join({kObject, kScrollBar}), {"Object"}},
      {"ScrollView",
       Join({kObject,
             {"GetScrollStep", "SetScrollStep", "GetAutoHideVert", "SetAutoHideVert", "GetAutoHideHorz",
              "SetAutoHideHorz", "Scroll"}}),
       {"Object"}},
      {"ListView",
       Join({kObject,
             {"GetSelectItem", "SetSelectItem", "GetItemCount", "ClearItems", "GetItem", "DeleteItem", "InsertItem",
              "AddItem"}}),
       {"Object"}},
      {"Edit", Join({kObject, kTextInput, {"SetText", "GetText"}}), {"Object"}},
      {"Window",
       Join({kObject,
             {"IsTopMost", "SetTopMost", "SetForegroundWindow", "CloseWindow", "HideWindow", "ShowWindow",
              "SetCaption"}}),
       {"Object"}},
      {"HttpRequest",
       {"SetHeader", "SetTimeout", "SetCookie", "Abort", "IsSuccess", "GetUrl", "GetHeader", "GetData", "GetStatusCode",
        "DetachEvent", "AttachEvent", "GetCachePath", "Post", "Get"},
       {"HttpRequest"}},
  };
  for (const auto& [name, methods, bases] : classes) {
    const std::string table = std::string("debug.getregistry()['") + name + "']";
    EXPECT_EQ(app.Eval("return keys(" + table + ")"), Listed(methods)) << name;
    EXPECT_EQ(app.Eval("return keys(" + table + ", true)"), Listed(bases)) << name;
  }
  // The base classes are names in "__base" only.
  EXPECT_EQ(app.Eval("local r = debug.getregistry(); return r.Object, r.UIObject, r.Animation, r.TweenAnimation, "
                     "r.UIObjectAnimation, r.Button, r.ComboBox"),
            "nil nil nil nil nil nil nil");
}

TEST(ScriptInterfaceTest, EveryTableHasExactlyItsEntries) {
  TestApp app;
  app.Eval(kKeysOf);
  const std::pair<const char*, Names> tables[] = {
      {"UI", {"View", "Image", "Text", "TextBox", "Canvas"}},
      {"Animation", {"AlphaAnimation", "PosAnimation", "RectAnimation", "SizeAnimation"}},
      {"Platform", {"GetVersion", "GetMinVersion"}},
      {"Net", {"UrlDecode", "UrlEncode", "HttpRequest"}},
      {"Storage", {"Load", "Save"}},
      {"Console", {"Log", "Table"}},
      {"Notification", {"Listen", "Unlisten", "Notify"}},
      {"System",
       {"GetOS", "Tick", "Strptime", "Environment", "Guid", "Input", "Screen", "SysCommand", "Window", "Command"}},
      {"System.Environment", {"GetCommandLineArgs"}},
      {"System.Guid", {"NewGuid"}},
      {"System.Input",
       {"KeybdEvent", "MouseEvent", "EXTENDEDKEY", "KEYUP", "MOVE", "LEFTDOWN", "LEFTUP", "RIGHTDOWN", "RIGHTUP",
        "MIDDLEDOWN", "MIDDLEUP", "XDOWN", "WHEEL", "VIRTUALDESK", "ABSOLUTE"}},
      {"System.Screen", {"GetScreenSize", "GetWorkArea"}},
      {"System.SysCommand", {"OpenURLInBrowser"}},
      {"System.Window", {"ShowAll", "SetCursor", "PopupMenu", "Clipboard"}},
      {"System.Window.Clipboard", {"GetText"}},
      {"System.Command", {"CUT", "COPY", "PASTE", "SELECTALL", "QUIT", "USER"}},
  };
  for (const auto& [table, entries] : tables) {
    EXPECT_EQ(app.Eval(std::string("return keys(") + table + ")"), Listed(entries)) << table;
  }
  EXPECT_EQ(app.Eval("return type(DestroyRootView), type(CreateRootView), type(CreateView), type(GetRootView), "
                     "type(GetTemplate), type(Exit), type(Timer), type(__APP)"),
            "function function function function function function function userdata");
}

}  // namespace
}  // namespace Kiv
