#include "script/modules/RuntimeHost.h"

#include <forward_list>

#include "foundation/Export.h"
#include "foundation/HostCallbackSlot.h"
#include "script/RawAccess.h"
#include "script/modules/LuaString.h"
#include "script/modules/LuaTable.h"
#include "script/modules/LuaUserObj.h"
#include "script/modules/RuntimeLog.h"
#include "script/modules/SystemClasses.h"
#include "script/modules/TableText.h"

namespace Kiv::Module {
namespace {

int InvokeDefault(RuntimeObject* object, const RuntimeValue* args, int argc, RuntimeValue* result) {
  if (argc > 0 && !args) return 0;
  return CallClass<&RuntimeClass::invokeDefault>(object, args, argc, result);
}

int Invoke(RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* args, int argc, RuntimeValue* result) {
  if (argc > 0 && !args) return 0;
  return CallClass<&RuntimeClass::invoke>(object, key, args, argc, result);
}

template <int Type>
int HasType(RuntimeObject* object, int* result) {
  if (!result) return 0;
  *result = object && LuaObj::From(object)->GetType() == Type;
  return 1;
}

int IsTable(RuntimeObject* object, int* result) {
  if (!object) RuntimeLogf("LuaTable.IsTable:arguments exists nullptr");
  return HasType<LUA_TTABLE>(object, result);
}

int GetUserData(RuntimeObject* object, void** user_data) {
  if (!user_data) return 0;
  *user_data = object ? LuaObj::From(object)->GetUserData() : nullptr;
  return 1;
}

int GetClassName(RuntimeObject* object, const char** name) {
  if (!object || !name) return 0;
  *name = object->runtimeClass->name;
  if (!*name) RuntimeLogf("RuntimeHost.GetClassName:class name is null.");
  return *name != nullptr;
}

int CreateUserObject(void* user_data, RuntimeClass* runtime_class, lua_State* L, RuntimeObject** object) {
  if (!object) return 0;
  *object = nullptr;
  if (!user_data || !runtime_class || !runtime_class->name) return 1;
  ScriptState* state = ScriptState::From(L);
  if (!state) return 0;
  FillMissingCallbacks(*runtime_class);
  *object = MakeRef<LuaUserObj>(*runtime_class, *state, user_data).Leak()->GetRecord();
  return 1;
}

template <void (LuaObj::*Change)()>
int ChangeCount(RuntimeObject* record) {
  LuaObj* object = LuaObj::From(record);
  if (!object || !object->IsAlive()) return 0;
  (object->*Change)();
  return 1;
}

// Runs `change(L, name, object)` with the globals at index 1 and the named global's value on top. Access is raw, so
// that it also works when a script forbids unknown globals.
int ChangeGlobal(RuntimeString name, RuntimeObject* record, bool (*change)(lua_State*, const char*, LuaObj&)) {
  LuaObj* object = LuaObj::From(record);
  if (!object) return 0;
  bool changed = false;
  object->Run([&](lua_State* L) {
    const char* text = GetLuaString(name, L);
    if (!text) return;
    lua_pushglobaltable(L);
    RawGetField(L, 1, text);
    changed = change(L, text, *object);
  });
  return changed;
}

bool AddGlobal(lua_State* L, const char* name, LuaObj& object) {
  if (!lua_isnil(L, -1)) {
    RuntimeLogf("%s already registered.", name);
    return false;
  }
  object.PushObj(L);
  RawSetField(L, 1, name);
  return true;
}

bool RemoveGlobal(lua_State* L, const char* name, LuaObj& object) {
  if (const LuaUserObj* registered = LuaUserObj::At(L, -1)) {
    if (&registered->GetClass() != &object.GetClass()) {
      const char* class_name = object.GetClass().name;
      RuntimeLogf("%s can not be unregistered by %s.", name, class_name ? class_name : "(null)");
      return false;
    }
  } else {
    object.PushObj(L);
    if (!lua_rawequal(L, -1, -2)) {
      RuntimeLogf("%s not registered.", name);
      return false;
    }
  }
  lua_pushnil(L);
  RawSetField(L, 1, name);
  return true;
}

int RegisterGlobalObject(RuntimeString name, RuntimeObject* object) { return ChangeGlobal(name, object, AddGlobal); }

int UnregisterGlobalObject(RuntimeString name, RuntimeObject* object) {
  return ChangeGlobal(name, object, RemoveGlobal);
}

int Log(const char* text) {
  if (text) InvokeHostCallback(text);
  return 1;
}

int CreateTable(lua_State* thread, RuntimeObject** table) {
  if (!table) return 0;
  *table = nullptr;
  return RunProtected(thread, [&](lua_State* L) {
    lua_newtable(L);
    *table = MakeRef<LuaValueObj>(L, 1).Leak()->GetRecord();
  });
}

int CreateString(const char* text, RuntimeString* string, lua_State* thread) {
  if (!string) return 0;
  *string = nullptr;
  if (!text) return 0;
  return RunProtected(thread, [&](lua_State* L) {
    lua_pushstring(L, text);
    *string = CreateLuaString(L, 1);
  });
}

int CreateStrings(const char** texts, int count, RuntimeString* strings, lua_State* L) {
  if (!texts || !strings) return 0;
  for (int i = 0; i < count; ++i) CreateString(texts[i], &strings[i], L);
  return 1;
}

int GetStringUtf8(RuntimeString string, const char** text, lua_State* L) {
  if (!text) return 0;
  *text = L ? GetLuaString(string, L) : nullptr;
  return *text != nullptr;
}

int ReleaseString(RuntimeString string, lua_State* L) { return L && DeleteLuaString(string, L); }

int ReleaseStrings(RuntimeString* strings, int count, lua_State* L) {
  if (!strings) return 0;
  int all_released = 1;
  for (int i = 0; i < count; ++i) all_released &= ReleaseString(strings[i], L);
  return all_released;
}

// `Function` as C may call it.
template <auto Function, class... Arguments>
int Entry(Arguments... arguments) {
  return Guarded([&] { return Function(arguments...); });
}

template <auto Callback, class... Arguments>
int ClassEntry(RuntimeObject* object, Arguments... arguments) {
  return Guarded([&] { return CallClass<Callback>(object, arguments...); });
}

constexpr HostFuncs kHostFuncs = {
    .HasProperty = ClassEntry<&RuntimeClass::hasProperty>,
    .HasMethod = ClassEntry<&RuntimeClass::hasMethod>,
    .GetProperty = ClassEntry<&RuntimeClass::getProperty>,
    .SetProperty = ClassEntry<&RuntimeClass::setProperty>,
    .InvokeDefault = Entry<InvokeDefault>,
    .Invoke = Entry<Invoke>,
    .IsUserObject = Entry<HasType<LUA_TUSERDATA>>,
    .GetUserData = Entry<GetUserData>,
    .GetClassName = Entry<GetClassName>,
    .CreateUserObject = Entry<CreateUserObject>,
    .RetainObject = Entry<ChangeCount<&LuaObj::AddRef>>,
    .ReleaseObject = Entry<ChangeCount<&LuaObj::Release>>,
    .RegisterGlobalObject = Entry<RegisterGlobalObject>,
    .UnregisterGlobalObject = Entry<UnregisterGlobalObject>,
    .Log = Entry<Log>,
    .CreateTable = Entry<CreateTable>,
    .IsTable = Entry<IsTable>,
    .GetTableLength = Entry<LuaTable::GetTableLength>,
    .GetTableActualLength = Entry<LuaTable::GetTableActualLength>,
    .Enumerate = Entry<LuaTable::Enumerate>,
    .EnumerateAll = Entry<LuaTable::EnumerateAll>,
    .IsFunction = Entry<HasType<LUA_TFUNCTION>>,
    .CreateString = Entry<CreateString>,
    .CreateStrings = Entry<CreateStrings>,
    .GetStringUtf8 = Entry<GetStringUtf8>,
    .ReleaseString = Entry<ReleaseString>,
    .ReleaseStrings = Entry<ReleaseStrings>,
    .ParseText = Entry<ParseText>,
    .ToText = Entry<ToText>,
};

}  // namespace

RuntimeHost& CreateRuntimeHost(lua_State* L) {
  static auto& hosts = *new std::forward_list<RuntimeHost>;
  return hosts.emplace_front(RuntimeHost{kHostFuncs, L});
}

}  // namespace Kiv::Module
