// The exports of the printer interface DLL, declared once: every one is listed in VARKO5U.def
// and marked for export here, so the module exports exactly these names. Tests call the same
// functions through the static library.
#pragma once

#include <windows.h>
#include <winddiui.h>

#include "splfunc.h"  // the spooler-hook table, declared once beside the spooler shim

#define VARKO5U_EXPORT extern "C" __declspec(dllexport)

VARKO5U_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved);
VARKO5U_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG size,
                                             DWORD mode);
VARKO5U_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info);
VARKO5U_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM param);
VARKO5U_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info);
VARKO5U_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability,
                                                  void *output, PDEVMODEW devmode);
VARKO5U_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param);
VARKO5U_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM param);
VARKO5U_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                           PVOID pvOut);

VARKO5U_EXPORT SPLSTARTDOC_FN SPLStartDoc;
VARKO5U_EXPORT SPLWRITEPRINTER_FN SPLWritePrinter;
VARKO5U_EXPORT SPLGETPRINTER_FN SPLGetPrinter;
VARKO5U_EXPORT SPLJOB_FN SPLEndDoc;
VARKO5U_EXPORT SPLJOB_FN SPLAbortDoc;

VARKO5U_EXPORT const char *const *WINAPI ModuleInfo();
