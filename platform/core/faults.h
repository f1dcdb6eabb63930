// Failure on demand: tests arm a named call so that it fails, and the layer asks here before
// doing the real work. Names are the function names ("GlobalAlloc", "WriteFile", "CreateFileW",
// "LoadLibraryW", "VirtualAlloc.commit" ...).
#pragma once

#include <winnt.h>

#include <string>

namespace plat {

// True when the armed call `point` must fail now; *error receives the code to report.
bool fault_hit(const char *point, DWORD *error);
void fault_arm(const char *point, int after, int count, DWORD error);
void fault_clear();

// Captured debug output (OutputDebugString).
void debug_append(const char *utf8);
std::string debug_take();

}  // namespace plat
