// A module that is not an add-on: it lacks the table export.
#include <windows.h>

extern "C" __attribute__((visibility("default"))) int Unrelated() { return 1; }
