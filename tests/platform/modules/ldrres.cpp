// Resource test module: carries the compiled LDRRES.rc; logs its constructor and entry calls
// so a test can see that a data-file load runs none of its code.
#include <windows.h>

#include "testlog.h"

namespace {
LoggedGlobal g_global("R ctor", "R dtor");
}

LDRTEST_EXPORT int Shared() { return 5; }

LDRTEST_EXPORT BOOL WINAPI LdrResEntry(HINSTANCE, DWORD reason, LPVOID) {
  test_log(reason == DLL_PROCESS_ATTACH ? "R attach" : "R detach");
  return TRUE;
}
