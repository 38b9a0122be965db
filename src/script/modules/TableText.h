#pragma once

#include <kiv/module.h>

// Script tables to and from XML and JSON, as HostFuncs in <kiv/module.h> describes it.
namespace Kiv::Module {

int ParseText(const char* text, const char* format, RuntimeValue* table, lua_State* L);
int ToText(const RuntimeValue* table, const char* format, RuntimeValue* text, lua_State* L);

}  // namespace Kiv::Module
