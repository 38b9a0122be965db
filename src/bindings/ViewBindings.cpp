#include "bindings/ClassBindings.h"
#include "bindings/Conventions.h"

namespace Kiv::Bindings {

void DescribeView(const LuaBinder::ClassScope& scope) {
  scope.AddBaseClass(View::kTypeName);
  DescribeUIObject(scope);
  scope[{
      LuaBinder::Def("__index", ViewIndex),
  }];
}

}  // namespace Kiv::Bindings
