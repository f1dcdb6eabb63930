// Module loading: LoadLibrary and FreeLibrary, export lookup by name and ordinal, module
// handles and file names, and the reasons an entry point is called with.
#pragma once

#include "../windef.h"

// Reasons the loader passes to a module's entry point.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// LoadLibraryExW flags.
#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR file_name);
WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR file_name);
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR file_name, HANDLE file, DWORD flags);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE module);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name);
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name);
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR module_name);
WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);
