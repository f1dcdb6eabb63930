// Module entry of the dialog engine.
#include <windows.h>

extern "C" BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved) { return TRUE; }
