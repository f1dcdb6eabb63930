// Module entry of the language module.
#include <windows.h>

extern "C" BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved) { return TRUE; }
