// The dialog engine's exports (the loader finds them by the names and ordinals of VARKO5C.def).
#pragma once

#include <windows.h>

#include "uiconfig.h"

#define VARKO5C_EXPORT extern "C" __declspec(dllexport)

extern UIFUNCTABLE apfnUIConfig;

VARKO5C_EXPORT UIFUNCTABLE *GetUIFuncTable();
VARKO5C_EXPORT const char *const *WINAPI ModuleInfo();
VARKO5C_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved);
