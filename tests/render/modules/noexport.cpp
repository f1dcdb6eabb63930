// A module that is not an output module: it lacks the table export.
#include <windows.h>

extern "C" __declspec(dllexport) int Unrelated() { return 1; }
