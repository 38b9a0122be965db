/* Applications and their root views.
 *
 * An application is one running package: a folder or a zip archive of descriptions, scripts and images. Most hosts get
 * theirs from kivStartApp (kiv/launcher.h) or leave it to kivCreateView (kiv/view_manager.h).
 *
 * Only kivCreateApplication and kivCreateRootView hand out something that the host owns; every other handle is
 * borrowed. A callback or a script may end an application or a view at any time: what is still running in it finishes
 * safely first.
 *
 * A function that returns int returns 1 on success. Given NULL for a handle or a pointer that it needs, a function does
 * nothing and returns 0 or NULL unless it says otherwise.
 */
#ifndef KIV_APPLICATION_H
#define KIV_APPLICATION_H

#include <kiv/base.h>
#include <kiv/drawing.h>
#include <kiv/script_engine.h>

typedef struct KivApplication KivApplication;
typedef struct KivView KivView;
typedef struct KivContainer KivContainer;
/* The files of an application: its mounts "app:", "storage:", "cache:" and "resource:". */
typedef struct KivFileSystem KivFileSystem;

/* Each runs after the script's handler of the same event. Any of them may be NULL; with a NULL `user` none is called.
 */
typedef struct ApplicationCallbacks {
  void* user;
  /* The host or a script has made a root view. */
  void (*onCreateView)(void* user, KivView* view);
  /* A root view was destroyed. `container` showed it, or is NULL; both are valid during the call. */
  void (*onDestroyView)(void* user, KivView* view, KivContainer* container);
  /* A script called Exit, or the host is destroying the application, whichever came first: once for each application.
   * The host may destroy it from inside this call in both cases. */
  void (*onExit)(void* user);
} ApplicationCallbacks;

/* A new application with a script state of its own, to give back with kivDestroyApplication. It keeps `file_system`,
 * which comes from kivGetFileSystem, for as long as it lives. With NULL it finds no file. */
KIV_API KivApplication* kivCreateApplication(KivFileSystem* file_system);

/* Installs the script interface, reads the entry description at `path` ("app.xml" by convention), which runs its
 * scripts, and raises "OnStartup". Fails when the description cannot be read; errors in scripts go to the log. Running
 * again adds what the new description defines. Once the application has ended, by a script's Exit or by
 * kivDestroyApplication, nothing more of the description is read and the run fails. */
KIV_API int kivRunApplication(KivApplication* app, const char* path);

/* Closes the application's windows, raises "OnExit", calls onExit and gives the application back; when a script has
 * ended it with Exit already, only gives it back. Root views that are left are not announced. One that the host still
 * owns, or that a container still shows, no longer reaches a script. */
KIV_API int kivDestroyApplication(KivApplication* app);

/* Copies the record. */
KIV_API int kivSetApplicationCallback(KivApplication* app, const ApplicationCallbacks* callbacks);

/* Shows or hides all of the application's windows. A new application counts as shown. */
KIV_API int kivShowApplication(KivApplication* app);
KIV_API int kivHideApplication(KivApplication* app);

/* Returns the length of the application's ID, and copies the ID with its terminating zero if `buffer` has room for
 * both. `buffer` may be NULL. */
KIV_API int kivGetApplicationID(KivApplication* app, char* buffer, unsigned size);

/* Both are valid for as long as the application. */
KIV_API KivScriptEngine* kivGetScriptEngine(KivApplication* app);
KIV_API KivFileSystem* kivGetFileSystem(KivApplication* app);

/* The smallest rectangle around the application's windows; all zeros when it has none. */
KIV_API int kivGetRect(KivApplication* app, KivRect* rect);
/* Moves each of the application's windows into `bounds` without changing its size. */
KIV_API int kivSetRect(KivApplication* app, const KivRect* bounds);

/* Builds a root view from the template called `name`, or else from the description at that path, raises "OnCreateView"
 * and calls onCreateView. NULL when there is no such description, its root element is not "View", or the application
 * has ended, also when it ends while the view is built or announced. The host gives the view back with
 * kivDestroyRootView, also when a script has destroyed it first. */
KIV_API KivView* kivCreateRootView(KivApplication* app, const char* name);

/* Takes the view out of its container, empties it, raises "OnDestroyView" and calls onDestroyView, provided that it is
 * still a root view of `app`. The host's hold on the view ends in either case, so this is the one function that takes
 * an application that has been destroyed. A root view that a script made is not the host's to give back. */
KIV_API void kivDestroyRootView(KivApplication* app, KivView* view);

/* Shows a root view in a container from kivCreateContainer (kiv/container.h). Fails when the view has one already, as
 * a view with a "Window" controller has from the start. */
KIV_API int kivBindRootView(KivApplication* app, KivView* view, KivContainer* container);

/* Both raise "OnActivate". Deactivating also frees the view's offscreen surfaces until it is next painted. */
KIV_API int kivActivateView(KivApplication* app, KivView* view);
KIV_API int kivDeactivateView(KivApplication* app, KivView* view);

/* The oldest root view whose ID is `name`, or NULL. */
KIV_API KivView* kivGetRootView(KivApplication* app, const char* name);
/* -1 for a NULL application. */
KIV_API int kivGetRootViewCount(KivApplication* app);

/* Whether painting the view covers every pixel of its rectangle. */
KIV_API int kivGetViewOpaque(KivView* view);

/* The number of physical pixels for each logical unit, for the whole process; 1 at first. It affects only the canvases
 * and surfaces made later, so set it before any view. A scale that is not positive and finite is ignored. The windows
 * of "Window" views do not follow it: there a logical unit is a pixel of the screen. */
KIV_API float kivGetPixelScale(void);
KIV_API void kivSetPixelScale(float scale);

/* The next two read "manifest.xml" of the package at `path` without starting it, and work on any thread. */

enum {
  KIV_APP_VERSION_INVALID = 0, /* The lowest platform version that it needs is above the one that it was made for. */
  KIV_APP_VERSION_OK = 1,      /* It was made for platform version 2 or later. */
  KIV_APP_VERSION_OUTDATED = 2 /* It was made for an older platform, or has no readable manifest. */
};

/* One of KIV_APP_VERSION_*. It compares the manifest's two versions with each other, not with this platform's
 * version, and starting a package checks nothing: a package that needs a newer platform is OK here, and runs. */
KIV_API int kivCheckAppVersion(const char* path);

/* The manifest as JSON text. `*size` holds the size of `buffer` and receives the size that the text needs with its
 * terminating zero; when that is more, nothing is copied and the result is 0. `buffer` may be NULL. Without a readable
 * manifest the result is 0 and `*size` is unchanged. */
KIV_API int kivGetAppManifest(const char* path, char* buffer, unsigned* size);

#endif
