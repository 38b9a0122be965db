/* The launcher: one application started from a command line, for a host that wants kiv to set itself up.
 *
 * The command line holds keys, each followed by its value between double quotes, in any order and with anything
 * between them: app="C:\games\chess" storage="D:\data". The keys are
 *   app      the package, a folder or a zip archive, mounted as "app:". Backslashes count as slashes, and one slash
 *            at the end is dropped.
 *   storage  the folder in which the package's own storage folder, named after the package with ".storage", is made
 *            and mounted as "storage:". Without it that folder lies beside the package. Its subfolder ".webcache" is
 *            "cache:".
 *   dllpath  kept, and not used; the package path with ".dll" when absent.
 *   srcipc, destipc  two names that the host can ask for again with kivGetSrcAppName and kivGetDestAppName.
 *   proxy    type, host, port, user, password, domain, separated by commas; the type is HTTP or SOCKS5. Each
 *            text is cut at 255 bytes.
 *   scale    the pixel scale (kivSetPixelScale); 1 until a line gives another.
 * A key within a quoted value is not a key. The values last for the process, and a later command line changes only
 * the keys that it has.
 *
 * UI thread only.
 */
#ifndef KIV_LAUNCHER_H
#define KIV_LAUNCHER_H

#include <kiv/application.h>
#include <kiv/base.h>

/* Takes the settings of the command line, sends the log to the debugger output (one line each, ending in "\r\n"), sets
 * the storage folders and the pixel scale, and then, if the line names a package, starts it: kivCreateApplication with
 * the three folders mounted, `created` (which may be NULL) for the host to set its callbacks, and kivRunApplication of
 * "app.xml". Give the application back with kivEndApp.
 *
 * NULL for a NULL or empty line, which changes nothing, for a line without a package, and when "app.xml" cannot be
 * read. In that last case the application is given back at once, unless `created` has received it: then it is the
 * host's to end. */
KIV_API KivApplication* kivStartApp(const char* command_line, void (*created)(KivApplication* app));

/* Destroys the application and then its files. What kivStartApp set for the process stays. Always 1. */
KIV_API int kivEndApp(KivApplication* app);

/* The "srcipc" and "destipc" values of the command lines so far; empty texts before any. Valid until the next
 * kivStartApp. */
KIV_API const char* kivGetSrcAppName(void);
KIV_API const char* kivGetDestAppName(void);

/* The folders of "storage.db" and "http_cache.db", as SetStoragePath (kiv/storage.h) sets them. NULL leaves one as it
 * is. */
KIV_API void kivSetStoragePath(const char* storage_folder, const char* cache_folder);

#endif
