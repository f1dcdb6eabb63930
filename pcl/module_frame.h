// The PCL core's module frame: process attach and detach, the module's folder, the lock of
// the process-wide symbol-set list, and the function table GetFuncTable hands out.
#pragma once

#include <windows.h>

#include "functable.h"

// The table of the PCL core (slots filled: 0 to 18, 20 to 30, 49, 52, 59).
const MODULE_FUNCTION_TABLE *pdlModuleTable();

void pdlProcessAttach(HINSTANCE instance);
void pdlProcessDetach();
// The module's folder with its trailing backslash (empty before process attach).
const WCHAR *pdlModuleFolder();
// Guards the process-wide list of merged symbol sets; made once per process.
void pdlLockSymbolSetList();
void pdlUnlockSymbolSetList();

extern "C" __declspec(dllexport) const MODULE_FUNCTION_TABLE *GetFuncTable(HANDLE module);
