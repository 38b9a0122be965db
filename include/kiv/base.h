/* What every header of the kiv interface shares.
 *
 * All functions and callbacks use the C calling convention, and all text is UTF-8. Unless a function says otherwise
 * it is called on the UI thread: the thread that loaded kiv.dll and runs the host's message loop.
 */
#ifndef KIV_BASE_H
#define KIV_BASE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* Marks a function of kiv.dll. */
#ifdef __cplusplus
#define KIV_API extern "C"
#else
#define KIV_API extern
#endif

#endif
