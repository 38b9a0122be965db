/* kiv_host: runs one kiv package, a folder or a zip archive, until its last window closes.
 *
 *     kiv_host <package>
 *
 * This is the smallest complete host. It starts the package with kivStartApp, which also starts the HTTP client and
 * makes the package's storage folder beside it; shows what the package logs, script errors among them, on its own
 * console; and runs the message loop that kiv's windows and timers need. It uses nothing but the public headers.
 *
 * Exit status: 0 when the package has ended (also when it called Exit while it started), 1 when it could not be
 * started or made no window at all, 2 for a wrong command line. A window that the package makes and keeps hidden
 * keeps the host running, since a package may show it later: from a timer, or once an answer has come.
 */
#include <windows.h>

#include <kiv/application.h>
#include <kiv/http.h>
#include <kiv/launcher.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* kiv writes its log (script errors, Console.Log, modules that fail to load) to the debugger. Windows delivers
 * debugger output as an exception that the process itself sees first when no debugger is attached, so a handler for
 * it can print each line. The text is the exception's second parameter: in UTF-16 in the wide form, which the system
 * raises first where it has it, and else in the ANSI code page, which has lost what that code page cannot hold. */
#define WIDE_DEBUG_OUTPUT 0x4001000A

static void print_line(const wchar_t* wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, NULL, 0, NULL, NULL);
  char* text = size > 0 ? malloc((size_t)size) : NULL;
  size_t length;

  if (text != NULL && WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, NULL, NULL)) {
    /* Each line ends in "\r\n", and the console makes its own line ends. */
    length = strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    fprintf(stderr, "%.*s\n", (int)length, text);
  }
  free(text);
}

static LONG WINAPI print_debug_output(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  const char* narrow;
  wchar_t* wide;
  int size;

  if (record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C) {
    narrow = (const char*)record->ExceptionInformation[1];
    size = MultiByteToWideChar(CP_ACP, 0, narrow, -1, NULL, 0);
    wide = size > 0 ? malloc((size_t)size * sizeof(wchar_t)) : NULL;
    if (wide != NULL && MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, size)) print_line(wide);
    free(wide);
  } else if (record->ExceptionCode == WIDE_DEBUG_OUTPUT) {
    print_line((const wchar_t*)record->ExceptionInformation[1]);
  } else {
    return EXCEPTION_CONTINUE_SEARCH; /* Any other exception is not ours to handle. */
  }
  return EXCEPTION_CONTINUE_EXECUTION; /* As a debugger would, so that the text is not sent on. */
}

/* Set when a script calls Exit, or when the application is destroyed. */
static int exited = 0;

static void on_exit_called(void* user) {
  (void)user;
  exited = 1;
}

/* kivStartApp calls this before any of the package's scripts runs: the moment to set the application's callbacks.
 * From here on the application is the host's to end, even if kivStartApp then fails. */
static KivApplication* created = NULL;

static void on_created(KivApplication* app) {
  ApplicationCallbacks callbacks = {0};
  created = app;
  callbacks.user = app; /* Any value but NULL, or kiv calls none of them. */
  callbacks.onExit = on_exit_called;
  kivSetApplicationCallback(app, &callbacks);
}

int wmain(int argc, wchar_t** argv) {
  char package[4 * MAX_PATH];
  char line[4 * MAX_PATH + 8];
  KivApplication* app;
  MSG message;

  SetConsoleOutputCP(CP_UTF8);
  if (argc != 2) {
    fprintf(stderr, "Usage: kiv_host <package folder or zip>\n");
    return 2;
  }
  /* kiv takes UTF-8 text, and the package in a command line of keys and quoted values: app="<path>". */
  if (!WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, package, sizeof package, NULL, NULL)) {
    fprintf(stderr, "kiv_host: the path of the package is too long\n");
    return 2;
  }
  snprintf(line, sizeof line, "app=\"%s\"", package);

  if (GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES) {
    fprintf(stderr, "kiv_host: %s: there is no such folder or file\n", package);
    return 1;
  }
  if (kivCheckAppVersion(package) == KIV_APP_VERSION_INVALID) {
    /* Not fatal: kiv runs such a package all the same. */
    fprintf(stderr, "kiv_host: %s: its manifest needs a newer platform than the one it was made for\n", package);
  }

  AddVectoredExceptionHandler(1, print_debug_output);
  app = kivStartApp(line, on_created);
  if (app == NULL) {
    fprintf(stderr, "kiv_host: %s: not a kiv package, or its app.xml cannot be read\n", package);
    if (created != NULL) kivEndApp(created);
    kivHTTPShutdown();
    return 1;
  }
  /* A package may end itself while it starts, before or after it opened a window: that is an end like any other. */
  if (!exited && kivGetRootViewCount(app) <= 0) {
    fprintf(stderr, "kiv_host: %s: the package opened no window\n", package);
    kivEndApp(app);
    kivHTTPShutdown();
    return 1;
  }

  /* kiv's windows and timers run on this thread's messages. The loop ends when the package's last window has closed,
   * when a script calls Exit, or when the package's main window posts WM_QUIT. */
  while (!exited && kivGetRootViewCount(app) > 0 && GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  /* kivStartApp also started the HTTP client, which is the host's to stop. */
  kivEndApp(app);
  kivHTTPShutdown();
  return 0;
}
