/* A module that lacks its last entry point. */
#include <kiv/module.h>

int kivRegisterHostFuncs(const HostFuncs* host) { return host->Log("Must not be called"); }
int kivRegisterModuleFuncs(void) { return 1; }
int kivLoad(void) { return 1; }
