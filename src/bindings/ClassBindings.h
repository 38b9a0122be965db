#pragma once

#include "script/LuaBinder.h"

// The class callbacks: each records its class's name, adds what its script base classes have, then its own methods.
namespace Kiv::Bindings {

void DescribeView(const LuaBinder::ClassScope& scope);

}  // namespace Kiv::Bindings
