/* kiv_embed: a view of a package painted into the host's own window, with an object of the host's for its scripts.
 *
 * The package lies beside the program, in the folder "embed_package". Its script counts clicks on a button and calls
 * the host object Host, which names the window:
 *
 *     Host:SetTitle(text)    sets the window's title
 *     Host:GetTitle()        gives it back
 *
 * The view reaches the window through a container: kiv says which part of the view has changed, the host paints that
 * part into a canvas when Windows asks for it and copies the pixels to the window, and passes the mouse and the keys
 * on. It uses nothing but the public headers.
 */
#include <windows.h> /* Before kiv/module.h, since it defines GetClassName. */
#include <windowsx.h>

#include <kiv/container.h>
#include <kiv/drawing.h>
#include <kiv/http.h>
#include <kiv/launcher.h>
#include <kiv/view_manager.h>
#include <stdio.h>
#include <string.h>

static HWND window;
static KivViewHandle* view;
static KivContainer* container;
static ContainerEntryPoints entries; /* How the host passes input and paints; kivCreateContainer fills them in. */
static CanvasHandle canvas;          /* As large as the window's client area. */
static int mouse_inside;

/* The host object. */

static int has_method(void* user, const char* name) {
  (void)user;
  return strcmp(name, "SetTitle") == 0 || strcmp(name, "GetTitle") == 0;
}

/* Arguments and results are script values (kiv/module.h). For Host:SetTitle(text), args[0] is Host itself. */
static int invoke(void* user, const char* name, const RuntimeValue* args, int argc, RuntimeValue* result,
                  const HostFuncs* host) {
  struct lua_State* L = ((const RuntimeHost*)host)->L;
  wchar_t wide[256];
  char text[4 * 256];
  const char* utf8;
  (void)user;

  if (strcmp(name, "SetTitle") == 0) {
    if (argc < 2 || args[1].type != KIV_VALUE_STRING) return 0; /* The script gets an error. */
    if (!host->GetStringUtf8(args[1].as.string, &utf8, L)) return 0;
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
    wide[255] = L'\0';
    SetWindowTextW(window, wide);
    result->type = KIV_VALUE_NONE;
    return 1;
  }
  if (strcmp(name, "GetTitle") == 0) {
    GetWindowTextW(window, wide, 256);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, NULL, NULL);
    /* A string made here passes to kiv with the result. */
    result->type = KIV_VALUE_STRING;
    return host->CreateString(text, &result->as.string, L);
  }
  return 0;
}

/* The view manager calls this once the package's app.xml has run, before the view is made. */
static void module_created(void* user, KivHostModule* module, const char* application_id) {
  HostObjectCallbacks host_object = {NULL, has_method, invoke, NULL};
  (void)user;
  (void)application_id;
  kivModuleCallbackRegisterWithTypeName(module, "Host", host_object);
}

/* The container's calls to the host. Coordinates are the view's, which here are the window's client coordinates. */

static void invalidate(void* user, int left, int top, int right, int bottom) {
  RECT rect = {left, top, right, bottom};
  (void)user;
  InvalidateRect(window, &rect, FALSE);
}

static void set_rect(void* user, int left, int top, int right, int bottom) {
  /* The view would like this place; the host keeps it filling the window instead. */
  (void)user;
  (void)left;
  (void)top;
  (void)right;
  (void)bottom;
}

static void paint(HDC dc, const RECT* dirty) {
  const KivRect rect = {dirty->left, dirty->top, dirty->right, dirty->bottom};
  LockedBits bits;
  BITMAPINFO info = {0};

  /* The view's picture replaces that part of the canvas. Its pixels are premultiplied BGRA, top row first, which a
   * 32-bit DIB shows as they are; the view's own background makes them opaque. */
  entries.paint(container, canvas, rect.left, rect.top, rect.right, rect.bottom);
  if (!kivCanvasLockBits(canvas, &rect, &bits)) return;
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bits.rowBytes / 4;
  info.bmiHeader.biHeight = -bits.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, rect.left, rect.top, (DWORD)bits.width, (DWORD)bits.height, 0, 0, 0, (UINT)bits.height,
                    bits.pixels, &info, DIB_RGB_COLORS);
  kivCanvasUnlockBits(canvas);
}

static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  const unsigned keys = (unsigned)GET_KEYSTATE_WPARAM(wparam);
  PAINTSTRUCT paint_info;
  POINT point;

  switch (message) {
    case WM_SIZE:
      /* A new canvas for the new size, and the view follows the window. */
      if (canvas) kivCanvasDestroy(canvas);
      canvas =
          kivCreateContainerCanvas(LOWORD(lparam) > 0 ? LOWORD(lparam) : 1, HIWORD(lparam) > 0 ? HIWORD(lparam) : 1);
      entries.setSize(container, LOWORD(lparam), HIWORD(lparam));
      InvalidateRect(hwnd, NULL, FALSE);
      return 0;
    case WM_PAINT:
      BeginPaint(hwnd, &paint_info);
      if (canvas) paint(paint_info.hdc, &paint_info.rcPaint);
      EndPaint(hwnd, &paint_info);
      return 0;
    case WM_ERASEBKGND:
      return 1; /* The view paints every pixel. */
    case WM_MOUSEMOVE:
      if (!mouse_inside) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        mouse_inside = 1;
        entries.mouseEnter(container);
      }
      entries.mouseMove(container, x, y, keys);
      return 0;
    case WM_MOUSELEAVE:
      mouse_inside = 0;
      entries.mouseLeave(container);
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      entries.mouseDown(container, x, y, KIV_MOUSE_LEFT, keys);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      /* The click goes after the mouse up, and only to the view that was pressed. */
      entries.mouseUp(container, x, y, KIV_MOUSE_LEFT, keys);
      entries.click(container, x, y, KIV_MOUSE_LEFT, keys);
      return 0;
    case WM_MOUSEWHEEL:
      point.x = x;
      point.y = y;
      ScreenToClient(hwnd, &point); /* The wheel comes in screen coordinates. */
      entries.mouseWheel(container, point.x, point.y, keys, GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_KEYDOWN:
      entries.keyDown(container, (unsigned)wparam, LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_KEYUP:
      entries.keyUp(container, (unsigned)wparam, LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  const ContainerHostCallbacks callbacks = {&window, invalidate, set_rect}; /* Any user but NULL, or none is called. */
  const ModuleLifeCallbacks module_callbacks = {module_created, NULL, NULL};
  const AppLifeCallbacks app_callbacks = {NULL, NULL, NULL};
  WNDCLASSW window_class = {0};
  RECT frame = {0, 0, 400, 240};
  wchar_t path[MAX_PATH];
  char package[4 * MAX_PATH];
  char storage[4 * MAX_PATH + 16];
  char cache[4 * MAX_PATH + 32];
  char line[4 * MAX_PATH + 32];
  wchar_t* end;
  MSG message;
  (void)previous;
  (void)command_line;

  /* The package's folder beside this program, in UTF-8 as kiv takes every text. */
  GetModuleFileNameW(NULL, path, MAX_PATH);
  end = wcsrchr(path, L'\\');
  if (end == NULL || end - path + 16 >= MAX_PATH) return 1;
  wcscpy(end + 1, L"embed_package");
  WideCharToMultiByte(CP_UTF8, 0, path, -1, package, sizeof package, NULL, NULL);

  /* The view manager sets nothing up for the process. A launcher line without a package does: the HTTP client, the
   * folders of the package's storage, and the log, which goes to the debugger (see examples/host to print it). */
  snprintf(storage, sizeof storage, "%s.storage", package);
  snprintf(cache, sizeof cache, "%s/.webcache", storage);
  snprintf(line, sizeof line, "storage=\"%s\"", storage);
  kivStartApp(line, NULL);

  /* The container comes first: the window passes its size and input on from the start, and a container that shows
   * no view yet ignores them. */
  container = kivCreateContainer(&entries, &callbacks);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(NULL, IDC_ARROW);
  window_class.lpszClassName = L"KivEmbedExample";
  RegisterClassW(&window_class);
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  window = CreateWindowW(L"KivEmbedExample", L"kiv embedded", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         frame.right - frame.left, frame.bottom - frame.top, NULL, NULL, instance, NULL);

  /* The view "main.xml" of the package, which starts its application, shown in the container at the window's size. */
  view = kivCreateView(package, "main.xml", storage, NULL, cache, module_callbacks, app_callbacks);
  if (view == NULL || !kivBindContainer(view, container)) {
    MessageBoxW(window, L"embed_package cannot be read.", L"kiv embedded", MB_ICONERROR);
    kivDestroyView(view);
    kivDestroyContainer(container);
    kivHTTPShutdown();
    return 1;
  }
  GetClientRect(window, &frame);
  entries.setSize(container, frame.right, frame.bottom);
  kivActivateUIView(view);
  ShowWindow(window, show);

  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  /* The last view of a package ends its application. kivStartApp started the HTTP client, which is the host's to stop.
   */
  kivDestroyView(view);
  kivDestroyContainer(container);
  kivCanvasDestroy(canvas);
  kivHTTPShutdown();
  return (int)message.wParam;
}
