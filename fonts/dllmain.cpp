// Module entry of the font-resource module. The module carries only resources, read through
// its handle (the PCL core maps it with the other modules of the model); it keeps no state,
// so every notification succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
