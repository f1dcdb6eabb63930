// Engine services a driver calls besides drawing: semaphores (recursive locks usable across
// threads, named by handles of the layer's table) and the code-page conversions of the
// engine, which use the system's code-page tables.
#pragma once

#include "windef.h"

DECLARE_HANDLE(HSEMAPHORE);

// Semaphores.
WINGDIAPI HSEMAPHORE APIENTRY EngCreateSemaphore(VOID);
WINGDIAPI VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem);
WINGDIAPI VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem);
WINGDIAPI VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem);

// Code pages. The counts are in bytes on both sides (a wide string of n characters is 2n
// bytes); the answers are bytes written (EngWideCharToMultiByte: -1 on a bad argument).
WINGDIAPI INT APIENTRY EngWideCharToMultiByte(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                              LPSTR MultiByteString, INT BytesInMultiByteString);
WINGDIAPI INT APIENTRY EngMultiByteToWideChar(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                              LPSTR MultiByteString, INT BytesInMultiByteString);
WINGDIAPI VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                               PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                               ULONG BytesInUnicodeString);
WINGDIAPI VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                               PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                               ULONG BytesInMultiByteString);
// The system's ANSI and OEM code pages.
WINGDIAPI VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
