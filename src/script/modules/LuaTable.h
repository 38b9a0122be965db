#pragma once

#include <kiv/module.h>

// What modules can do with a script's tables and functions. HostFuncs in <kiv/module.h> describes each operation. Each
// is one protected call, and writes its results only when it succeeds.
namespace Kiv::Module {
namespace LuaTable {

int HasProperty(RuntimeObject* table, const RuntimeValue* key, int* result);
int HasMethod(RuntimeObject* table, const RuntimeValue* key, int* result);
int GetProperty(RuntimeObject* table, const RuntimeValue* key, RuntimeValue* value);
int SetProperty(RuntimeObject* table, const RuntimeValue* key, const RuntimeValue* value);
int Invoke(RuntimeObject* table, const RuntimeValue* key, const RuntimeValue* args, int argc, RuntimeValue* result);

int GetTableLength(RuntimeObject* table, unsigned* length);
int GetTableActualLength(RuntimeObject* table, unsigned* count);
int Enumerate(RuntimeObject* table, const RuntimeValue* previous_key, RuntimeValue* key, RuntimeValue* value);
int EnumerateAll(RuntimeObject* table, int capacity, RuntimeValue* keys, RuntimeValue* values);

}  // namespace LuaTable

namespace LuaFunction {

int InvokeDefault(RuntimeObject* function, const RuntimeValue* args, int argc, RuntimeValue* result);

}  // namespace LuaFunction
}  // namespace Kiv::Module
