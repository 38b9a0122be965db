/* Native modules: objects and functions, written in C, that an application's scripts can use.
 *
 * A module is a record that the host passes to kivModuleRequire, or a DLL that it names to kivModuleRequireDLL. When it
 * is loaded it receives the table of host functions. With them it typically makes an object of a class of its own and
 * gives that a global name:
 *
 *     host->CreateString("Geo", &name, L);
 *     host->CreateUserObject(&my_data, &my_class, L, &object);
 *     host->RegisterGlobalObject(name, object);
 *
 * Ownership. Objects and strings are counted. Whatever a host function hands out belongs to the module, which gives it
 * back with ReleaseObject or ReleaseString; whatever the module passes to one stays the module's. The keys and
 * arguments of a class callback are lent for that call, and the value that it returns passes to kiv.
 *
 * Objects and strings belong to the script state that they were made in, and mean nothing in another. Once the state
 * has closed its strings are gone, and its objects can still be released but reach no script.
 *
 * Everything here is for the UI thread. An int result is non-zero for success. No host function raises a script error:
 * it returns 0, and the error goes to the host log.
 *
 * <windows.h> defines GetClassName as a macro, so a file that needs both includes that one first.
 */
#ifndef KIV_MODULE_H
#define KIV_MODULE_H

#include <kiv/base.h>
#include <kiv/script_engine.h>

typedef struct RuntimeClass RuntimeClass;

/* A text. Within one state, equal texts have the same handle for as long as one is held. */
typedef struct RuntimeStringData* RuntimeString;

/* An object of a module's class, or a script's table, function, coroutine or light userdata. Only kiv writes here. */
typedef struct RuntimeObject {
  RuntimeClass* runtimeClass;
  void* face; /* Private. */
  int32_t referenceCount;
} RuntimeObject;

enum {
  KIV_VALUE_NONE = 0, /* No value at all. Scripts receive nil. */
  KIV_VALUE_NIL = 1,
  KIV_VALUE_BOOLEAN = 2,
  KIV_VALUE_INTEGER = 3, /* Only towards scripts: every number from a script is a KIV_VALUE_NUMBER. */
  KIV_VALUE_NUMBER = 4,
  KIV_VALUE_STRING = 5,
  KIV_VALUE_OBJECT = 6
};

/* A script value. kiv's own objects, such as views, have no such form: a script that passes one to a module gets an
 * error, and a host function that meets one returns 0. */
typedef struct RuntimeValue {
  int32_t type; /* KIV_VALUE_*, which says what `as` holds. */
  int32_t reserved;
  union {
    int32_t boolean;
    int32_t integer;
    double number;
    RuntimeString string;
    RuntimeObject* object;
  } as;
} RuntimeValue;

/* How the objects of a class behave. The record must outlive them, and a script may keep one until its state closes,
 * which can be after the module was unloaded. CreateUserObject replaces null callbacks with ones that log and fail.
 *
 * For object.key a script asks hasMethod, then hasProperty, then getProperty or setProperty. The first two answer "no"
 * by succeeding with *result set to 0. A key that is neither is an ordinary field, which kiv keeps. */
struct RuntimeClass {
  const char* name;
  int (*hasProperty)(void* userContext, RuntimeObject* object, const RuntimeValue* key, int* result);
  int (*hasMethod)(void* userContext, RuntimeObject* object, const RuntimeValue* key, int* result);
  int (*getProperty)(void* userContext, RuntimeObject* object, const RuntimeValue* key, RuntimeValue* value);
  int (*setProperty)(void* userContext, RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* value);
  /* object(...). From a script, the object itself is args[0]. */
  int (*invokeDefault)(void* userContext, RuntimeObject* object, const RuntimeValue* args, int argc,
                       RuntimeValue* result);
  /* object.key(...). For object:key(...), the object itself is args[0]. */
  int (*invoke)(void* userContext, RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* args, int argc,
                RuntimeValue* result);
  /* The last reference has gone. The object is freed when this returns. */
  int (*destruct)(void* userContext, RuntimeObject* object);
  void* userContext;
};

/* What kiv does for modules. `L` is the state's main thread (see RuntimeHost) or any of its coroutines. */
typedef struct HostFuncs {
  /* These call the object's class. A table answers with its fields, and Invoke calls the function in one. InvokeDefault
   * calls a script function. Of a script's results only the first is kept. */
  int (*HasProperty)(RuntimeObject* object, const RuntimeValue* key, int* result);
  int (*HasMethod)(RuntimeObject* object, const RuntimeValue* key, int* result);
  int (*GetProperty)(RuntimeObject* object, const RuntimeValue* key, RuntimeValue* value);
  int (*SetProperty)(RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* value);
  int (*InvokeDefault)(RuntimeObject* object, const RuntimeValue* args, int argc, RuntimeValue* result);
  int (*Invoke)(RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* args, int argc,
                RuntimeValue* result);

  /* Whether CreateUserObject made the object. */
  int (*IsUserObject)(RuntimeObject* object, int* result);
  /* What it was made with; NULL for any other object. */
  int (*GetUserData)(RuntimeObject* object, void** userData);
  /* Fails for a script's values, whose classes have no name. */
  int (*GetClassName)(RuntimeObject* object, const char** name);
  /* Succeeds with *object set to NULL when userData, the class or its name is NULL. */
  int (*CreateUserObject)(void* userData, RuntimeClass* runtimeClass, struct lua_State* L, RuntimeObject** object);
  int (*RetainObject)(RuntimeObject* object);
  int (*ReleaseObject)(RuntimeObject* object);

  /* Sets the global of that name, unless it exists. */
  int (*RegisterGlobalObject)(RuntimeString name, RuntimeObject* object);
  /* Removes the global of that name if it holds `object`, or another user object of the same class. */
  int (*UnregisterGlobalObject)(RuntimeString name, RuntimeObject* object);

  /* Writes one line to the host log. */
  int (*Log)(const char* text);

  int (*CreateTable)(struct lua_State* L, RuntimeObject** table);
  int (*IsTable)(RuntimeObject* object, int* result);
  /* The length of the array part, without metamethods. */
  int (*GetTableLength)(RuntimeObject* table, unsigned* length);
  /* The number of pairs. */
  int (*GetTableActualLength)(RuntimeObject* table, unsigned* count);
  /* The pair after previousKey; nil or none asks for the first. After the last, it succeeds with both set to nil. */
  int (*Enumerate)(RuntimeObject* table, const RuntimeValue* previousKey, RuntimeValue* key, RuntimeValue* value);
  /* The first pairs, at most `capacity`. The rest of both arrays stays as it is, and on failure all of them. */
  int (*EnumerateAll)(RuntimeObject* table, int capacity, RuntimeValue* keys, RuntimeValue* values);
  int (*IsFunction)(RuntimeObject* object, int* result);

  int (*CreateString)(const char* text, RuntimeString* string, struct lua_State* L);
  /* A text that cannot be made gives a NULL handle. */
  int (*CreateStrings)(const char** texts, int count, RuntimeString* strings, struct lua_State* L);
  /* The text is valid as long as the handle is. */
  int (*GetStringUtf8)(RuntimeString string, const char** text, struct lua_State* L);
  int (*ReleaseString)(RuntimeString string, struct lua_State* L);
  /* Releases all that it can, and succeeds if that was all. */
  int (*ReleaseStrings)(RuntimeString* strings, int count, struct lua_State* L);

  /* A table from a text in the format "xml" or "json". Fails if the text stands for anything else. */
  int (*ParseText)(const char* text, const char* format, RuntimeValue* table, struct lua_State* L);
  /* A table as a string in one of those formats. Values under numbers become the array in the order of traversal;
   * functions, coroutines and user objects are left out. Fails for a table that contains itself or is enormous. */
  int (*ToText)(const RuntimeValue* table, const char* format, RuntimeValue* text, struct lua_State* L);
} HostFuncs;

/* The HostFuncs that a module receives are the start of one of these, which is how it learns its state:
 *
 *     struct lua_State* L = ((const RuntimeHost*)host)->L;
 *
 * Each state has its own. It stays valid as long as kiv is loaded, and L becomes NULL when the state closes. */
typedef struct RuntimeHost {
  HostFuncs funcs;
  struct lua_State* L;
} RuntimeHost;

/* A module that is part of the host program. */
typedef struct ModuleFuncs {
  int (*registerHostFuncs)(void* context, const HostFuncs* host);
  int (*registerModuleFuncs)(void* context); /* Never called. */
  int (*load)(void* context);                /* Called if registerHostFuncs succeeded. */
  int (*unload)(void* context);              /* Called at shutdown even if loading failed. May be NULL. */
  void* context;
} ModuleFuncs;

/* Copies the record and loads the module; each call does so again. Returns false only for a NULL engine: a module that
 * fails to load shows in the host log. */
KIV_API bool kivModuleRequire(KivScriptEngine* engine, const ModuleFuncs* funcs);

/* Loads a DLL as a module, once for each name, with the same result. The name is the file's, without ".dll". The DLL
 * stays in the process for good. It exports either the entry of a plain Lua module, linked with kiv's lua53.dll,
 *
 *     int luaopen_<name>(lua_State* L);
 *
 * or all four of these, of which the first and the third are called:
 *
 *     int kivRegisterHostFuncs(const HostFuncs* host);
 *     int kivRegisterModuleFuncs(void);
 *     int kivLoad(void);
 *     int kivUnload(void);
 */
KIV_API bool kivModuleRequireDLL(KivScriptEngine* engine, const char* path);

/* Unloads the engine's in-process modules in the order they were required, and forgets its DLLs. What a host has not
 * shut down is unloaded when the state closes or the process ends. Always returns true. */
KIV_API bool kivModuleShutdown(KivScriptEngine* engine);

#endif
