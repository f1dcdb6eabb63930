// The slot widths of the device-capability list answers (the indexes are the spooler
// header's DC_ values).
#pragma once

#include <windows.h>
#include <winspool.h>

// Units per slot of the text answers.
constexpr size_t DC_PAPERNAME_UNITS = 64;
constexpr size_t DC_BINNAME_UNITS = 24;
constexpr size_t DC_PERSONALITY_UNITS = 32;
constexpr size_t DC_FILENAME_UNITS = 64;
constexpr size_t DC_DATATYPE_UNITS = 64;

// The answer for "not supported" (and for a printer that cannot be identified).
constexpr DWORD DC_NOT_SUPPORTED = static_cast<DWORD>(-1);
