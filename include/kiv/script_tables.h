/* The script tables that kiv gives every application, for a host that runs Lua states of its own.
 *
 * Each call installs its tables in the state `L`, on the UI thread; a table that the state has already gets the
 * entries added. A state that runs no application acts for the empty application ID: "Storage" keeps its values in
 * the table "global", which the applications without an ID share, and a listener of "Notification" hears nothing,
 * since a notification is never sent to the empty ID. Null does nothing.
 */
#ifndef KIV_SCRIPT_TABLES_H
#define KIV_SCRIPT_TABLES_H

#include "base.h"

struct lua_State;

/* The table "Net", with "UrlEncode", "UrlDecode" and the class "HttpRequest". It also makes the calling thread the one
 * that kiv hands work to from other threads, unless that was done before. False when no work can be handed to it.
 */
KIV_API bool kivInitHttp(struct lua_State* L);

/* The table "Storage", with "Load" and "Save". It attaches the built-in database engine to the storage and to the
 * HTTP cache, in place of one that AttachDBStub attached.
 */
KIV_API void kivInitStorage(struct lua_State* L);

/* "System" (time, the operating system's name, the command line, GUIDs, synthetic input, the screen, opening URLs,
 * windows, the cursor, popup menus and the clipboard), "Console", which writes to the debugger output, and
 * "Notification", through which the applications of a process notify each other.
 */
KIV_API void kivInitSystem(struct lua_State* L);

#endif
