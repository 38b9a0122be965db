#include <algorithm>
#include <cstdint>

#include "app/Template.h"
#include "app/animation/Timer.h"
#include "app/animation/UIObjectAnimation.h"
#include "app/view/Texture.h"
#include "bindings/ClassBindings.h"
#include "bindings/Conventions.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::ClassScope;
using LuaBinder::Def;
using LuaBinder::Method;

// The view is the script's alone. It is named, not given its controller's methods: a view has those anyway.
RefPtr<View> CreateView(Template& view_template, std::string_view name, lua_State* L) {
  return view_template.CreateView(CheckApplication(L), name);
}

// A string names an image, even one of digits only; anything else is a colour.
void SetTextureValue(Texture& texture, LuaArgs& args) {
  if (args.IsType(LUA_TSTRING)) {
    texture.SetValue(args.Read<std::string_view>());
  } else {
    texture.SetColor(args.Read<uint32_t>());
  }
}

// -1 repeats for ever. Other counts are clamped to what a uint32 holds.
void SetRepeats(Animation& animation, int64_t count) {
  animation.SetRepeats(count == -1 ? Animation::kForever
                                   : static_cast<uint32_t>(std::clamp<int64_t>(count, 0, UINT32_MAX)));
}

// Scripts hear nothing of a refusal.
void Bind(UIObjectAnimation& animation, UIObject& target) { animation.Bind(&target); }

void DescribeAnimation(const ClassScope& scope) {
  scope.AddBaseClass(Animation::kTypeName);
  DescribeObject(scope);
  scope[{
      Def("SetRepeats", Method<&SetRepeats>),
      Def("Stop", Method<&Animation::Stop>),
      Def("Start", Method<&Animation::Start>),
  }];
}

void DescribeTweenAnimation(const ClassScope& scope) {
  scope.AddBaseClass(TweenAnimation::kTypeName);
  DescribeAnimation(scope);
  scope[{
      Def("SetDelay", Method<&Animation::SetDelay, TweenAnimation>),
      Def("SetAcceleration", Method<&TweenAnimation::SetAcceleration>),
      Def("SetFrames", Method<&Animation::SetFrames, TweenAnimation>),
  }];
}

void DescribeUIObjectAnimation(const ClassScope& scope) {
  scope.AddBaseClass(UIObjectAnimation::kTypeName);
  DescribeTweenAnimation(scope);
  scope[{
      Def("Bind", Method<&Bind>),
  }];
}

}  // namespace

void DescribeTemplate(const ClassScope& scope) {
  scope.AddBaseClass(Template::kTypeName);
  DescribeObject(scope);
  scope[{
      Def("CreateView", Method<&CreateView>),
  }];
}

void DescribeTexture(const ClassScope& scope) {
  scope.AddBaseClass(Texture::kTypeName);
  DescribeObject(scope);
  scope[{
      Def("SetVisible", Method<&Texture::SetVisible>),
      Def("GetVisible", Method<&Texture::GetVisible>),
      Def("SetValue", Method<&SetTextureValue>),
      Def("GetValue", Method<&Texture::GetValue>),
  }];
}

void DescribeTimer(const ClassScope& scope) {
  scope.AddBaseClass(Timer::kTypeName);
  DescribeObject(scope);
  scope[{
      Def("SetInterval", Method<&Timer::SetInterval>),
      Def("Stop", Method<&Timer::Stop>),
      Def("Start", Method<&Timer::Start>),
  }];
  RegisterConstructor<Timer>(scope, kGlobals);
}

template <class T>
void DescribeUIAnimation(const ClassScope& scope) {
  scope.AddBaseClass(T::kTypeName);
  DescribeUIObjectAnimation(scope);
  scope[{
      Def("SetEnd", Method<&T::SetEnd>),
      Def("SetStart", Method<&T::SetStart>),
  }];
  RegisterConstructor<T>(scope, "Animation");
}

template void DescribeUIAnimation<AlphaAnimation>(const ClassScope& scope);
template void DescribeUIAnimation<PosAnimation>(const ClassScope& scope);
template void DescribeUIAnimation<RectAnimation>(const ClassScope& scope);
template void DescribeUIAnimation<SizeAnimation>(const ClassScope& scope);

}  // namespace Kiv::Bindings
