/* The host module: the host's own objects in the scripts of an application of the view manager, and calls back.
 *
 * The view manager (kiv/view_manager.h) makes one module for each application and loads it after "app.xml" has run, so
 * only handlers see what it offers. Values follow the rules of kiv/module.h.
 *
 * A function that returns int returns 1 on success. Given NULL for the module, a function does nothing and returns 0 or
 * NULL.
 */
#ifndef KIV_HOST_MODULE_H
#define KIV_HOST_MODULE_H

#include <kiv/base.h>
#include <kiv/module.h>

typedef struct KivHostModule KivHostModule;

/* One object that has methods and nothing else. Any of the functions may be NULL. None is called once the object has
 * been unregistered, even if a script still holds it. */
typedef struct HostObjectCallbacks {
  /* The name of the object's global, when it was registered without one. kiv copies the text. */
  const char* (*getTypeName)(void* user);
  /* Non-zero when the object has that method. */
  int (*hasMethod)(void* user, const char* method_name);
  /* Non-zero for success. The arguments are lent, and what is put in `result` passes to kiv. For object:method(...),
   * the object itself is args[0]. */
  int (*invoke)(void* user, const char* method_name, const RuntimeValue* args, int argc, RuntimeValue* result,
                const HostFuncs* host);
  void* user;
} HostObjectCallbacks;

/* Makes the object a global of the scripts: at once if the module is loaded, and otherwise when it is. Succeeds even if
 * the object has no name, or its name is taken, which goes to the log. A NULL or empty `type_name` counts as none. */
KIV_API int kivModuleCallbackRegister(KivHostModule* module, HostObjectCallbacks callbacks);
KIV_API int kivModuleCallbackRegisterWithTypeName(KivHostModule* module, const char* type_name,
                                                  HostObjectCallbacks callbacks);

/* Unloads a loaded module for good, which removes its objects and its event table. */
KIV_API void kivModuleCallbackUnregisteAll(KivHostModule* module);

/* The host functions; NULL unless the module is loaded. */
KIV_API const HostFuncs* kivModuleGetHostFuncs(KivHostModule* module);

/* Names the event table: a global table, made when the module is loaded, that scripts fill with functions for the host
 * to call. It has no effect afterwards. */
KIV_API int kivModuleRegisterEvent(KivHostModule* module, const char* name);

/* Calls the function that the event table holds under `key`. What `result` receives belongs to the host. Fails when
 * there is no such table or function, and when the function raises an error. */
KIV_API int kivModuleInvokeEvent(KivHostModule* module, const RuntimeValue* key, const RuntimeValue* args, int argc,
                                 RuntimeValue* result);

#endif
