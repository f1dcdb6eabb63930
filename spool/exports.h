// The spooler shim's exports, which the PCL output module binds by name at every document
// start, in the order it calls them: DrvSplStartDoc, then per page DrvSplStartPage and
// DrvSplEndPage with any number of DrvSplWritePrinter, DrvSplEndDoc or DrvSplAbort, and
// finally DrvSplClose.
#pragma once

#include <windows.h>

extern "C" {
__declspec(dllexport) HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD jobId);
__declspec(dllexport) BOOL WINAPI DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
__declspec(dllexport) BOOL WINAPI DrvSplStartPage(HANDLE job);
__declspec(dllexport) BOOL WINAPI DrvSplEndPage(HANDLE job);
__declspec(dllexport) BOOL WINAPI DrvSplEndDoc(HANDLE job);
__declspec(dllexport) BOOL WINAPI DrvSplAbort(HANDLE job);
__declspec(dllexport) void WINAPI DrvSplClose(HANDLE job);
}
