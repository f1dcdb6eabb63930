// The engine's overlap-safe move and character searches (wide texts step with CharNextW, so a
// surrogate pair is one character; narrow texts with CharNextA).
#pragma once

#include <windows.h>

#include <cstddef>

// Moves length bytes: forwards (words, then the remaining bytes) when the destination lies
// below the source, backwards (bytes, then words) when above. Returns the destination.
void *cmemmove(void *destination, const void *source, size_t length);
// First or last occurrence of character; null when absent (or text null).
WCHAR *cstrchr(const WCHAR *text, WCHAR character);
WCHAR *cstrrchr(const WCHAR *text, WCHAR character);
char *cstrchr(const char *text, char character);
