// Module entry of the printer interface DLL.
#include <windows.h>

extern "C" BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved) { return TRUE; }
