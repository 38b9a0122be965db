/* The handle of an application's script state. */
#ifndef KIV_SCRIPT_ENGINE_H
#define KIV_SCRIPT_ENGINE_H

#include <kiv/base.h>

struct lua_State;

/* Owned by its application and valid as long as that is. A host neither makes nor copies one. */
typedef struct KivScriptEngine {
  struct lua_State* L; /* The main thread of the Lua 5.3 state; null once that is closed. Read only. */
} KivScriptEngine;

#endif
