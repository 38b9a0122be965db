/* The view manager: views of packages, for a host that shows them in surfaces of its own.
 *
 * The first view of a package starts its application, further views share it, and it ends with its last view. A package
 * is known by its path, compared byte for byte. Unlike kivStartApp, the view manager does not start the HTTP client and
 * sets neither its download folder, the storage folders nor the pixel scale.
 *
 * A function that returns int returns 1 on success. Given NULL for a handle, a function does nothing and returns 0 or
 * NULL.
 */
#ifndef KIV_VIEW_MANAGER_H
#define KIV_VIEW_MANAGER_H

#include <kiv/application.h>
#include <kiv/base.h>
#include <kiv/host_module.h>

struct lua_State;
struct lua_Debug;

/* One root view, and one share in its application. */
typedef struct KivViewHandle KivViewHandle;

/* The functions of the next two records may be NULL, and may call the view manager. In onCreated the package counts as
 * running. In onDestroy it no longer does, so a view made there starts a new application. */

typedef struct ModuleLifeCallbacks {
  /* "app.xml" has run and the module is about to be loaded: the time to register objects and the event table. */
  void (*onCreated)(void* user, KivHostModule* module, const char* application_id);
  /* The last moment at which the module may be used. */
  void (*onDestroy)(void* user, KivHostModule* module);
  void* user;
} ModuleLifeCallbacks;

/* Each follows the module's callback. The application belongs to the view manager. */
typedef struct AppLifeCallbacks {
  void (*onCreated)(void* user, const char* application_id, KivApplication* app);
  void (*onDestroy)(void* user, const char* application_id, KivApplication* app);
  void* user;
} AppLifeCallbacks;

/* Makes a root view as kivCreateRootView does, to give back with kivDestroyView; NULL when it cannot be built.
 *
 * The remaining arguments count only when the package is not running yet. The three folders, each of which may be NULL,
 * are mounted as "storage:", "resource:" and "cache:". A package without a readable "app.xml" runs without scripts. An
 * application ID of 256 bytes or more reaches the callbacks as the empty text. */
KIV_API KivViewHandle* kivCreateView(const char* package_path, const char* view_name, const char* storage_path,
                                     const char* resource_path, const char* cache_path,
                                     ModuleLifeCallbacks module_callbacks, AppLifeCallbacks app_callbacks);

/* Destroys the root view and frees the handle. The last view of a package also ends its application. */
KIV_API void kivDestroyView(KivViewHandle* handle);

/* kivActivateView, kivDeactivateView and kivBindRootView for the handle's view. */
KIV_API int kivActivateUIView(KivViewHandle* handle);
KIV_API int kivDeactivateUIView(KivViewHandle* handle);
KIV_API int kivBindContainer(KivViewHandle* handle, KivContainer* container);

/* Both are valid for as long as the handle. */
KIV_API KivView* kivGetViewHandle(KivViewHandle* handle);
KIV_API KivScriptEngine* kivGetViewScriptEngine(KivViewHandle* handle);

/* Whether the package is running. */
KIV_API int kivCheckApplicationExisted(const char* package_path);

/* The host module of a running package, or NULL. Valid until its onDestroy returns. */
KIV_API KivHostModule* kivGetModuleRegister(const char* package_path);

/* Sets a Lua debug hook, with the LUA_MASK* bits of `mask`, in every running application of the view manager, and in
 * later ones once their onCreated has returned. NULL removes it. */
KIV_API void kivRegisterHookFunction(void (*hook)(struct lua_State* state, struct lua_Debug* activation), int mask);

#endif
