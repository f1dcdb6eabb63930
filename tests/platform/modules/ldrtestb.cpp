// Loader test module B: its `Shared` and internal function share names with module A's but
// answer differently; at attach it loads module C by bare name from its own folder, and frees
// it again from inside its detach.
#include <windows.h>

#include "testlog.h"

namespace {
LoggedGlobal g_global("B ctor", "B dtor");
HMODULE g_partner = nullptr;
int internal_answer() { return 2; }
}  // namespace

LDRTEST_EXPORT int Shared() { return internal_answer(); }
LDRTEST_EXPORT int Isolated() { return Shared() * 10 + internal_answer(); }

LDRTEST_EXPORT BOOL WINAPI LdrTestBEntry(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    test_log("B attach");
    g_partner = LoadLibraryW(u"ldrtestc");
    test_log(g_partner ? "B loaded C" : "B could not load C");
  } else if (reason == DLL_PROCESS_DETACH) {
    test_log("B detach");
    if (g_partner) FreeLibrary(g_partner);
    g_partner = nullptr;
  }
  return TRUE;
}
