/* Containers that the host paints.
 *
 * A container shows one root view (see kivBindRootView) on a surface of the host's own. The host passes input in
 * through the entry points, is told what has to be repainted, and paints it when it likes. Coordinates are logical
 * units from the root view's top left corner; a canvas from this header turns them into pixels.
 *
 * A container without a root view ignores input and draws nothing.
 */
#ifndef KIV_CONTAINER_H
#define KIV_CONTAINER_H

#include <kiv/application.h>
#include <kiv/base.h>
#include <kiv/drawing.h>

/* A mouse event's `button` is one of these, and its `keys` has those that are held. They are Win32's MK_ bits, so the
 * key state of a mouse message can be passed as it is. */
enum { KIV_MOUSE_LEFT = 1, KIV_MOUSE_RIGHT = 2, KIV_MOUSE_MIDDLE = 16, KIV_MOUSE_EXTRA1 = 32, KIV_MOUSE_EXTRA2 = 64 };

/* The callbacks run inside whichever call or timer changed the view, and may call back into kiv. Either may be NULL;
 * with a NULL `user` neither is called. */
typedef struct ContainerHostCallbacks {
  void* user;
  /* The rectangle around everything that has changed since the last paint. */
  void (*invalidate)(void* user, int left, int top, int right, int bottom);
  /* Where the root view wants to be, in the host's coordinates. Sent when it is bound and whenever it is resized. */
  void (*setRect)(void* user, int left, int top, int right, int bottom);
} ContainerHostCallbacks;

/* Each takes a container from kivCreateContainer, and does nothing for NULL. */
typedef struct ContainerEntryPoints {
  /* Send either after the mouse up. It counts once for each press, and only over the view that was pressed. */
  void (*click)(KivContainer* container, int x, int y, unsigned button, unsigned keys);
  void (*doubleClick)(KivContainer* container, int x, int y, unsigned button, unsigned keys);
  void (*mouseDown)(KivContainer* container, int x, int y, unsigned button, unsigned keys);
  void (*mouseUp)(KivContainer* container, int x, int y, unsigned button, unsigned keys);
  void (*mouseMove)(KivContainer* container, int x, int y, unsigned keys);
  void (*mouseEnter)(KivContainer* container);
  /* Also releases the left button, at (0, 0), if it is still down. */
  void (*mouseLeave)(KivContainer* container);
  /* `delta` is positive for a turn away from the user. */
  void (*mouseWheel)(KivContainer* container, int x, int y, unsigned keys, int delta);
  /* For the object that has the focus: a virtual-key code, then the low and the high word of a key message's lParam. */
  void (*keyDown)(KivContainer* container, unsigned code, unsigned repeats, unsigned flags);
  void (*keyUp)(KivContainer* container, unsigned code, unsigned repeats, unsigned flags);
  /* Replaces that rectangle of the canvas with the view's picture, and begins to collect changes anew. */
  void (*paint)(KivContainer* container, CanvasHandle canvas, int left, int top, int right, int bottom);
  /* Resizes the root view. */
  void (*setSize)(KivContainer* container, int width, int height);
  /* Gives the root view the ID that kivGetRootView finds it by. */
  void (*setID)(KivContainer* container, const char* id);
  /* Gives the root view metadata. `format` is "xml" or "json"; any other, and text that cannot be read, is ignored. */
  void (*setData)(KivContainer* container, const char* text, const char* format);
} ContainerEntryPoints;

/* A new container, to give back with kivDestroyContainer. Fills `entry_points` and copies `host`. NULL, with nothing
 * written, when either is NULL. */
KIV_API KivContainer* kivCreateContainer(ContainerEntryPoints* entry_points, const ContainerHostCallbacks* host);

/* Ends the host's hold on the container, which calls the host no more from then on: the host may free what its
 * callbacks use. One that is bound still shows its root view, silently, until the view or the application is destroyed;
 * the handle may then still come in onDestroyView (kiv/application.h), but no entry point may be given it. */
KIV_API void kivDestroyContainer(KivContainer* container);

/* A transparent canvas for `paint`, to give back with kivCanvasDestroy. It has pixels of its own (see
 * kivCanvasLockBits): the size times the pixel scale, rounded toward zero. NULL when they do not fit in memory. */
KIV_API CanvasHandle kivCreateContainerCanvas(int width, int height);

/* The same over the host's bitmap; NULL for NULL. */
KIV_API CanvasHandle kivCreateContainerCanvasFromBitmap(BitmapHandle bitmap);

#endif
