// The value store: bounded reads and writes of 32-bit values and byte ranges in a sheet's two
// settings copies, addressed by setting codes. A null DI, the codes 0 ("no setting") and -1,
// and a code whose place does not lie wholly inside the copy read 0 (or null) and write
// nothing.
#pragma once

#include <windows.h>

#include "sheet_info.h"

// The byte offset of a code in a settings copy, or -1 for none.
LONG GetUICBOffset(DI *, SETTINGREF code);
// The address of width bytes at the code's place in record (a copy of the DI's size), or null.
BYTE *UICBPlace(DI *, CDEVMODE *record, SETTINGREF code, DWORD width);

LONG GetDICurrent(DI *, SETTINGREF code);
LONG GetDIOld(DI *, SETTINGREF code);
// The previous value.
LONG SetDICurrent(DI *, SETTINGREF code, LONG value);
LONG SetDIOld(DI *, SETTINGREF code, LONG value);
void *GetDICurrentString(DI *, SETTINGREF code);
void *GetDIOldString(DI *, SETTINGREF code);
// Copies length bytes to the code's place; its address, or null when the range is outside.
void *SetDICurrentString(DI *, SETTINGREF code, const void *source, DWORD length);
void *SetDIOldString(DI *, SETTINGREF code, const void *source, DWORD length);
void CopyDICurrentToOld(DI *);
void CopyDIOldToCurrent(DI *);
// The value in the run's settings record (the first page's), 0 outside it.
LONG GetDICopyDI(DI *, SETTINGREF code);
