// Loader test module A: logs its life, counts attaches, and carries a function `Shared` whose
// same-named twin in module B answers differently.
#include <windows.h>

#include "testlog.h"

namespace {
LoggedGlobal g_global("A ctor", "A dtor");
int g_value = 0;        // rebuilt at every fresh load
int g_attaches = 0;
HINSTANCE g_instance = nullptr;
int internal_answer() { return 1; }
}  // namespace

LDRTEST_EXPORT int Shared() { return internal_answer(); }
LDRTEST_EXPORT int Isolated() { return Shared() * 10 + internal_answer(); }
LDRTEST_EXPORT int Bump() { return ++g_value + g_global.value - 100; }
LDRTEST_EXPORT HINSTANCE AttachHandle() { return g_instance; }
LDRTEST_EXPORT int AttachCount() { return g_attaches; }

LDRTEST_EXPORT BOOL WINAPI LdrTestAEntry(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    ++g_attaches;
    g_value = 1;
    test_log("A attach");
  } else if (reason == DLL_PROCESS_DETACH) {
    test_log("A detach");
  }
  return TRUE;
}
