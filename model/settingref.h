// SETTINGREF: the 32-bit word that names a field of the settings record. Bits 14 and 15 give
// the part (1 printer-sticky, 2 document, 3 run-time, 0 no field), bits 0 to 13 the byte offset
// within that part. A reference is resolved against the part offsets of the printer's model
// control block, never against the header fields of the record it is applied to (those may
// come from outside the process). The SREF_* macros build references from the record's own
// declaration, so a reference in the model tables cannot drift from the layout.
#pragma once

#include "cdevmode.h"

typedef DWORD SETTINGREF;

constexpr DWORD SREF_SECTION_NONE = 0;
constexpr DWORD SREF_SECTION_PS = 1;   // from iOffsetPS
constexpr DWORD SREF_SECTION_DOC = 2;  // from the record start
constexpr DWORD SREF_SECTION_SS = 3;   // from iOffsetSS
constexpr DWORD SREF_OFFSET_MASK = 0x3FFF;

constexpr SETTINGREF MakeSettingRef(DWORD section, size_t offset) {
  return (section << 14) | (static_cast<DWORD>(offset) & SREF_OFFSET_MASK);
}
constexpr DWORD SettingRefSection(SETTINGREF ref) { return (ref >> 14) & 3; }
constexpr DWORD SettingRefPartOffset(SETTINGREF ref) { return ref & SREF_OFFSET_MASK; }
// A word of a dependency program that is a reference (non-negative, bit 14 or 15 set).
constexpr bool IsSettingRefWord(LONG word) { return word >= 0 && (word & 0xC000) != 0; }

// Offsets must fit the 14-bit field; the static_asserts below the macros' users catch a slip.
#define SREF_DOC(field) MakeSettingRef(SREF_SECTION_DOC, offsetof(CDEVMODE, field))
#define SREF_PS(field) MakeSettingRef(SREF_SECTION_PS, offsetof(CDEVMODE_PS, field))
#define SREF_SS(field) MakeSettingRef(SREF_SECTION_SS, offsetof(CDEVMODE_SS, field))
static_assert(sizeof(CDEVMODE) <= SREF_OFFSET_MASK + 1, "document offsets fit 14 bits");

// Byte offset from the record start of the field a reference names, given the printer's part
// offsets; -1 for a reference of section 0 (no field).
constexpr LONG SettingRefRecordOffset(SETTINGREF ref, DWORD offsetPS, DWORD offsetSS) {
  return SettingRefSection(ref) == SREF_SECTION_PS    ? static_cast<LONG>(offsetPS + SettingRefPartOffset(ref))
         : SettingRefSection(ref) == SREF_SECTION_DOC ? static_cast<LONG>(SettingRefPartOffset(ref))
         : SettingRefSection(ref) == SREF_SECTION_SS  ? static_cast<LONG>(offsetSS + SettingRefPartOffset(ref))
                                                      : -1;
}

// Address of the field a reference names inside a record of `recordSize` bytes, when `width`
// bytes from there lie inside the record; nullptr otherwise (section 0, or a reference that
// would reach past the record).
BYTE *ResolveSettingRef(void *record, DWORD recordSize, SETTINGREF ref, DWORD offsetPS,
                        DWORD offsetSS, DWORD width = 4);
const BYTE *ResolveSettingRef(const void *record, DWORD recordSize, SETTINGREF ref,
                              DWORD offsetPS, DWORD offsetSS, DWORD width = 4);
