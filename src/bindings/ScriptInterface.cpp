#include "bindings/ScriptInterface.h"

#include <kiv/script_tables.h>

#include <utility>

#include "app/Application.h"
#include "app/Template.h"
#include "app/animation/Timer.h"
#include "app/animation/UIObjectAnimation.h"
#include "app/view/Texture.h"
#include "app/view/View.h"
#include "bindings/ClassBindings.h"
#include "bindings/GlobalFunctions.h"
#include "controls/Canvas.h"
#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/Gradient.h"
#include "controls/Image.h"
#include "controls/ListView.h"
#include "controls/RadioButton.h"
#include "controls/ScrollBar.h"
#include "controls/ScrollView.h"
#include "controls/Text.h"
#include "controls/TextBox.h"
#include "controls/Window.h"
#include "script/LuaBinder.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

using Describe = void (*)(const LuaBinder::ClassScope&);

// In the order of registration, which scripts can observe through what a name already held.
constexpr std::pair<const char*, Describe> kClasses[] = {
    {View::kTypeName, &Bindings::DescribeView},
    {Text::kTypeName, &Bindings::DescribeText},
    {Image::kTypeName, &Bindings::DescribeImage},
    {Canvas::kTypeName, &Bindings::DescribeCanvas},
    {Gradient::kTypeName, &Bindings::DescribeGradient},
    {Texture::kTypeName, &Bindings::DescribeTexture},
    {Template::kTypeName, &Bindings::DescribeTemplate},
    {Timer::kTypeName, &Bindings::DescribeTimer},
    {AlphaAnimation::kTypeName, &Bindings::DescribeUIAnimation<AlphaAnimation>},
    {PosAnimation::kTypeName, &Bindings::DescribeUIAnimation<PosAnimation>},
    {RectAnimation::kTypeName, &Bindings::DescribeUIAnimation<RectAnimation>},
    {SizeAnimation::kTypeName, &Bindings::DescribeUIAnimation<SizeAnimation>},
    {TextBox::kTypeName, &Bindings::DescribeTextBox},
    {Window::kTypeName, &Bindings::DescribeWindow},
    {CheckBox::kTypeName, &Bindings::DescribeCheckable<CheckBox>},
    {RadioButton::kTypeName, &Bindings::DescribeCheckable<RadioButton>},
    {HScrollBar::kTypeName, &Bindings::DescribeScrollBar<HScrollBar>},
    {VScrollBar::kTypeName, &Bindings::DescribeScrollBar<VScrollBar>},
    {ScrollView::kTypeName, &Bindings::DescribeScrollView},
    {ListView::kTypeName, &Bindings::DescribeListView},
    {Edit::kTypeName, &Bindings::DescribeEdit},
};

}  // namespace

void InstallScriptInterface(Application& application) {
  lua_State* const L = application.GetScriptEngine()->GetLuaState();
  LuaBinder::SetGlobalPointer(L, "__APP", &application);
  Bindings::RegisterGlobalFunctions(L);
  for (const auto& [name, describe] : kClasses) LuaBinder::RegisterClassMetatable(L, name, describe);
  Bindings::RegisterPlatform(L);
  kivInitHttp(L);
  kivInitStorage(L);
  kivInitSystem(L);
}

}  // namespace Kiv
