// Fundamental scalar types, handles and the calling-convention and export macros of the
// platform layer. Sizes follow the system's rules on a 64-bit build: 32-bit DWORD/LONG/BOOL,
// pointer-sized LONG_PTR/handles, 16-bit WCHAR (char16_t).
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
#define CONST const
#define VOID void

#ifdef __cplusplus
#define PLAT_EXTERN_C extern "C"
#else
#define PLAT_EXTERN_C extern
#endif
// Every function the platform library supplies is declared with this.
#define WINBASEAPI PLAT_EXTERN_C __attribute__((visibility("default")))
#define WINUSERAPI WINBASEAPI

// Modules are built with hidden visibility; what a module exports is marked as on the system
// it was written for, `__declspec(dllexport)`, and also listed in the module's export list.
#define __declspec(x) PLAT_DECLSPEC_##x
#define PLAT_DECLSPEC_dllexport __attribute__((visibility("default")))
#define PLAT_DECLSPEC_dllimport
#define PLAT_DECLSPEC_noreturn __attribute__((noreturn))
#define PLAT_DECLSPEC_noinline __attribute__((noinline))
#define WINGDIAPI WINBASEAPI
#define WINADVAPI WINBASEAPI
#define WINSPOOLAPI WINBASEAPI

typedef uint8_t BYTE, *PBYTE, *LPBYTE;
typedef uint8_t UCHAR, *PUCHAR;
typedef uint16_t WORD, *PWORD, *LPWORD;
typedef uint16_t USHORT, *PUSHORT;
typedef int16_t SHORT, *PSHORT;
typedef uint32_t DWORD, *PDWORD, *LPDWORD;
typedef int32_t LONG, *PLONG, *LPLONG;
typedef uint32_t ULONG, *PULONG;
typedef int32_t INT, *PINT, *LPINT;
typedef uint32_t UINT, *PUINT, *LPUINT;
typedef int32_t BOOL, *PBOOL, *LPBOOL;
typedef BYTE BOOLEAN;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG, DWORDLONG;
typedef float FLOAT;
typedef char CHAR, *PCHAR, *LPSTR, *PSTR;
typedef const char *LPCSTR, *PCSTR;
typedef char16_t WCHAR, *PWCHAR, *LPWSTR, *PWSTR;
typedef const char16_t *LPCWSTR, *PCWSTR;
typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID;

typedef intptr_t INT_PTR, LONG_PTR, SSIZE_T;
typedef uintptr_t UINT_PTR, ULONG_PTR, DWORD_PTR, SIZE_T;
typedef SIZE_T *PSIZE_T;
typedef ULONG_PTR *PULONG_PTR;

typedef LONG_PTR LPARAM, LRESULT;
typedef UINT_PTR WPARAM;
typedef WORD ATOM;
typedef DWORD COLORREF, *LPCOLORREF;
typedef WORD LANGID;
typedef DWORD LCID;
typedef DWORD LCTYPE;

typedef void *HANDLE, **PHANDLE, **LPHANDLE;
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__ *name

#define FALSE 0
#define TRUE 1
#ifndef NULL
#define NULL nullptr
#endif

#define MAXDWORD 0xffffffffu
#define MAX_PATH 260

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))

typedef union _LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
