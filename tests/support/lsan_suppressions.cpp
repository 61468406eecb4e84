// Leaks the sanitizer build must not count against the suite.

extern "C" {

// SDL opens D-Bus connections for the video subsystem and closes them, but
// never calls dbus_shutdown (a library must not end a process-wide service),
// so libdbus keeps its global allocations until exit.
const char* __lsan_default_suppressions();  // NOLINT: the sanitizer's hook
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
}
