#include "bindings/ClassBindings.h"
#include "bindings/Conventions.h"
#include "controls/Canvas.h"
#include "controls/Gradient.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::ClassScope;
using LuaBinder::Def;
using LuaBinder::Method;

// A userdata must be a gradient; anything else is read as a colour, so a string or nil is a number error.
template <void (Canvas::*SetGradient)(const Gradient&), void (Canvas::*SetColor)(Graphic::Color)>
void SetStyle(Canvas& canvas, LuaArgs& args) {
  if (args.IsType(LUA_TUSERDATA)) {
    (canvas.*SetGradient)(args.Read<Gradient>());
  } else {
    (canvas.*SetColor)(args.Read<Graphic::Color>());
  }
}

}  // namespace

void DescribeCanvas(const ClassScope& scope) {
  scope.AddBaseClass(Canvas::kTypeName);
  DescribeUIObject(scope);
  scope[{
      Def("CreateRadialGradient", Method<&Canvas::CreateRadialGradient>),
      Def("CreateLinearGradient", Method<&Canvas::CreateLinearGradient>),
      // Any object draws, in a box of four integers.
      Def("DrawCanvas", Method<&Canvas::DrawView>),
      Def("DrawView", Method<&Canvas::DrawView>),
      Def("DrawText", Method<&Canvas::DrawView>),
      Def("DrawImage", Method<&Canvas::DrawView>),
      Def("DrawEllipse", Method<&Canvas::DrawEllipse>),
      Def("DrawCircle", Method<&Canvas::DrawCircle>),
      Def("DrawRectangle", Method<&Canvas::DrawRectangle>),
      Def("DrawLine", Method<&Canvas::DrawLine>),
      Def("Stroke", Method<&Canvas::Stroke>),
      Def("Fill", Method<&Canvas::Fill>),
      Def("Clip", Method<&Canvas::Clip>),
      Def("Ellipse", Method<&Canvas::Ellipse>),
      Def("Circle", Method<&Canvas::Circle>),
      Def("Rectangle", Method<&Canvas::Rectangle>),
      Def("Arc", Method<&Canvas::Arc>),
      Def("QuadraticCurveTo", Method<&Canvas::QuadraticCurveTo>),
      Def("BezierCurveTo", Method<&Canvas::BezierCurveTo>),
      Def("ArcTo", Method<&Canvas::ArcTo>),
      Def("LineTo", Method<&Canvas::LineTo>),
      Def("MoveTo", Method<&Canvas::MoveTo>),
      Def("ClosePath", Method<&Canvas::ClosePath>),
      Def("BeginPath", Method<&Canvas::BeginPath>),
      Def("ClearRect", Method<&Canvas::ClearRect>),
      Def("Clear", Method<&Canvas::Clear>),
      // Modes and styles are bytes: a value without a name draws as the drawing interface's default.
      Def("SetGlobalBlendMode", Method<&Canvas::SetGlobalBlendMode>),
      Def("SetGlobalAlpha", Method<&Canvas::SetGlobalAlpha>),
      Def("SetDrawMode", Method<&Canvas::SetDrawMode>),
      Def("SetStrokeJoin", Method<&Canvas::SetStrokeJoin>),
      Def("SetStrokeCap", Method<&Canvas::SetStrokeCap>),
      Def("SetStrokeWidth", Method<&Canvas::SetStrokeWidth>),
      Def("SetLineDashStyle", Method<&Canvas::SetLineDashStyle>),
      Def("SetDrawStyle", Method<&SetStyle<&Canvas::SetDrawGradient, &Canvas::SetDrawColor>>),
      Def("SetStrokeStyle", Method<&SetStyle<&Canvas::SetStrokeGradient, &Canvas::SetStrokeColor>>),
      Def("SetFillStyle", Method<&SetStyle<&Canvas::SetFillGradient, &Canvas::SetFillColor>>),
      Def("Translate", Method<&Canvas::Translate>),
      Def("Scale", Method<&Canvas::Scale>),
      Def("Rotate", Method<&Canvas::Rotate>),
      Def("Save", Method<&Canvas::Save>),
      Def("Restore", Method<&Canvas::Restore>),
  }];
  RegisterConstructor<Canvas>(scope, "UI");
}

void DescribeGradient(const ClassScope& scope) {
  scope.AddBaseClass(Gradient::kTypeName);
  DescribeObject(scope);
  scope[{
      Def("AddColorStop", Method<&Gradient::AddColorStop>),
  }];
}

}  // namespace Kiv::Bindings
