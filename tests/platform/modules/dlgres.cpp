// Dialog test module: carries the compiled DLGRES.rc (the dialog manager's fixtures).
#include <windows.h>

#include "testlog.h"

LDRTEST_EXPORT int DlgResMarker() { return 20; }

LDRTEST_EXPORT BOOL WINAPI DlgResEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
