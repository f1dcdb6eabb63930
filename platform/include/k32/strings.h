// Text helpers: counting, copying, comparing and case-mapping 16-bit and 8-bit strings,
// stepping through characters, the system's formatter (wsprintf and its bounded form) and
// the number helper MulDiv. Several of these are user32 or shlwapi exports on the real
// system; they sit here with the other text helpers.
#pragma once

#include <cstdarg>

#include "../windef.h"
#include "codepage.h"

WINBASEAPI int WINAPI lstrlenW(LPCWSTR s);
WINBASEAPI int WINAPI lstrlenA(LPCSTR s);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src);
// Copies at most max_length - 1 units and always terminates.
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max_length);
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int max_length);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
WINBASEAPI LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src);
// Exact comparison by code unit; the result's sign orders the strings.
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int WINAPI lstrcmpA(LPCSTR a, LPCSTR b);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);

// Locale identifiers (also declared by the locale services; definitions are identical).
#ifndef LOCALE_SYSTEM_DEFAULT
#define LOCALE_SYSTEM_DEFAULT 0x0800
#endif
#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT 0x0400
#endif
#ifndef LOCALE_INVARIANT
#define LOCALE_INVARIANT 0x007F
#endif

#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define SORT_STRINGSORT 0x00001000
#define NORM_IGNOREKANATYPE 0x00010000
#define NORM_IGNOREWIDTH 0x00020000

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

// A negative length means the string is terminated. Returns 0 on failure.
WINBASEAPI int WINAPI CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int a_length, LPCWSTR b,
                                     int b_length);
WINBASEAPI int WINAPI CompareStringA(LCID locale, DWORD flags, LPCSTR a, int a_length, LPCSTR b,
                                     int b_length);

// When the pointer's upper bits are zero its low word is a single character, mapped and
// returned in the same form; otherwise the string is mapped in place.
WINUSERAPI LPWSTR WINAPI CharUpperW(LPWSTR s);
WINUSERAPI LPWSTR WINAPI CharLowerW(LPWSTR s);
WINUSERAPI DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD length);
WINUSERAPI DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD length);
WINUSERAPI LPWSTR WINAPI CharNextW(LPCWSTR s);
WINUSERAPI LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR s);
WINUSERAPI LPSTR WINAPI CharNextA(LPCSTR s);
WINUSERAPI LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR s);
WINUSERAPI BOOL WINAPI IsCharAlphaW(WCHAR c);
WINUSERAPI BOOL WINAPI IsCharAlphaNumericW(WCHAR c);
WINUSERAPI BOOL WINAPI IsCharUpperW(WCHAR c);
WINUSERAPI BOOL WINAPI IsCharLowerW(WCHAR c);

// The system formatter (not the C library's): %s is text of the function's own width, %S
// the other width; output stops at 1024 units including the terminator. Returns the
// number of units written, without the terminator.
WINUSERAPI int WINAPIV wsprintfW(LPWSTR out, LPCWSTR format, ...);
WINUSERAPI int WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...);
WINUSERAPI int WINAPI wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);
WINUSERAPI int WINAPI wvsprintfA(LPSTR out, LPCSTR format, va_list args);
// Bounded forms: at most `size` units including the terminator; the output is always
// terminated (also when cut). Returns the units written without the terminator, or a
// negative value when no buffer or format is given.
WINBASEAPI int WINAPIV wnsprintfW(LPWSTR out, int size, LPCWSTR format, ...);
WINBASEAPI int WINAPI wvnsprintfW(LPWSTR out, int size, LPCWSTR format, va_list args);
WINBASEAPI int WINAPIV wnsprintfA(LPSTR out, int size, LPCSTR format, ...);
WINBASEAPI int WINAPI wvnsprintfA(LPSTR out, int size, LPCSTR format, va_list args);

// a * b / c with a 64-bit intermediate, rounded to the nearest integer (halves away from
// zero); -1 when c is 0 or the result does not fit.
WINBASEAPI int WINAPI MulDiv(int number, int numerator, int denominator);
