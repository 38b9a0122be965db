// Modules are compiled on their own, so the layout of the records that they share with kiv must never change.
#include <kiv/module.h>

#include <cstddef>
#include <initializer_list>

namespace Kiv::Module {
namespace {

// Whether the record consists of pointers at these offsets, in this order.
template <class Record>
constexpr bool IsRowOfPointers(std::initializer_list<size_t> offsets) {
  size_t expected = 0;
  for (const size_t offset : offsets) {
    if (offset != expected) return false;
    expected += sizeof(void*);
  }
  return sizeof(Record) == expected;
}

static_assert(sizeof(RuntimeValue) == 16 && offsetof(RuntimeValue, type) == 0 &&
              offsetof(RuntimeValue, reserved) == 4 && offsetof(RuntimeValue, as) == 8 &&
              sizeof(RuntimeValue::as) == 8);
static_assert(offsetof(RuntimeHost, funcs) == 0 && offsetof(RuntimeHost, L) == 29 * sizeof(void*));
static_assert(IsRowOfPointers<RuntimeObject>({offsetof(RuntimeObject, runtimeClass), offsetof(RuntimeObject, face),
                                              offsetof(RuntimeObject, referenceCount)}));
static_assert(IsRowOfPointers<ModuleFuncs>({offsetof(ModuleFuncs, registerHostFuncs),
                                            offsetof(ModuleFuncs, registerModuleFuncs), offsetof(ModuleFuncs, load),
                                            offsetof(ModuleFuncs, unload), offsetof(ModuleFuncs, context)}));
static_assert(IsRowOfPointers<RuntimeClass>({offsetof(RuntimeClass, name), offsetof(RuntimeClass, hasProperty),
                                             offsetof(RuntimeClass, hasMethod), offsetof(RuntimeClass, getProperty),
                                             offsetof(RuntimeClass, setProperty), offsetof(RuntimeClass, invokeDefault),
                                             offsetof(RuntimeClass, invoke), offsetof(RuntimeClass, destruct),
                                             offsetof(RuntimeClass, userContext)}));
static_assert(IsRowOfPointers<HostFuncs>({offsetof(HostFuncs, HasProperty),
                                          offsetof(HostFuncs, HasMethod),
                                          offsetof(HostFuncs, GetProperty),
                                          offsetof(HostFuncs, SetProperty),
                                          offsetof(HostFuncs, InvokeDefault),
                                          offsetof(HostFuncs, Invoke),
                                          offsetof(HostFuncs, IsUserObject),
                                          offsetof(HostFuncs, GetUserData),
                                          offsetof(HostFuncs, GetClassName),
                                          offsetof(HostFuncs, CreateUserObject),
                                          offsetof(HostFuncs, RetainObject),
                                          offsetof(HostFuncs, ReleaseObject),
                                          offsetof(HostFuncs, RegisterGlobalObject),
                                          offsetof(HostFuncs, UnregisterGlobalObject),
                                          offsetof(HostFuncs, Log),
                                          offsetof(HostFuncs, CreateTable),
                                          offsetof(HostFuncs, IsTable),
                                          offsetof(HostFuncs, GetTableLength),
                                          offsetof(HostFuncs, GetTableActualLength),
                                          offsetof(HostFuncs, Enumerate),
                                          offsetof(HostFuncs, EnumerateAll),
                                          offsetof(HostFuncs, IsFunction),
                                          offsetof(HostFuncs, CreateString),
                                          offsetof(HostFuncs, CreateStrings),
                                          offsetof(HostFuncs, GetStringUtf8),
                                          offsetof(HostFuncs, ReleaseString),
                                          offsetof(HostFuncs, ReleaseStrings),
                                          offsetof(HostFuncs, ParseText),
                                          offsetof(HostFuncs, ToText)}));

}  // namespace
}  // namespace Kiv::Module
