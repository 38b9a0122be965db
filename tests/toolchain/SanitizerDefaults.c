// The settings of the sanitizers. They are linked into the programs so that they hold under a debugger too.

const char* __ubsan_default_options(void) { return "print_stacktrace=1"; }

const char* __tsan_default_options(void) { return "halt_on_error=1:second_deadlock_stack=1"; }

const char* __lsan_default_options(void) { return "print_suppressions=0"; }

// Fontconfig links its records by offsets, which the leak checker does not recognise as pointers.
const char* __lsan_default_suppressions(void) { return "leak:libfontconfig.so\n"; }
