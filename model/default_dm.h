// The default settings record every model control block holds (CreateDefaultDM) and the
// metric test that picks its paper (bIsMetric).
#pragma once

#include <windows.h>

#include "addon.h"
#include "cdevmode.h"
#include "modeldata.h"

// Windows version words stored in the model control block and in run-time word 1.
constexpr LONG WINVER_WORD_NT4 = 0x400;  // Windows major version below 5
constexpr LONG WINVER_WORD_W2K = 0x500;  // version 5 and later
// The version word of the running system (GetVersionExW); 0x500 when it cannot be read.
LONG ModelWindowsVersionWord();

// What the builder of a model control block already knows when it builds the default record.
struct DEFAULTDM_LAYOUT {
  const MODELDATA *root;
  const DEVICEENTRY *device;
  LONG printerIndex;
  DWORD offsetPS;       // printer-sticky offset (grown by add-on document blocks)
  DWORD offsetSS;       // run-time offset
  DWORD fullSize;       // full record size
  LONG winVersion;      // WINVER_WORD_*
  const ADDONENTRY *addOns;
  int numAddOns;
};

// Fills the default record into `record`, a zeroed buffer of `recordSize` bytes (at least
// layout.fullSize). Steps: the model's initial document part, A4 or Letter by the locale when
// its paper is 0, the device name, the header's index, sizes and offsets, the initial
// printer-sticky part, run-time words 0 and 1, then each present add-on's defaults. The
// DEVMODE fields are not yet mapped into the private settings; the caller does that next.
// False (record untouched) when the layout does not fit the buffer or the model's own parts.
bool CreateDefaultDM(BYTE *record, DWORD recordSize, const DEFAULTDM_LAYOUT &layout);

// True when the user's locale uses metric paper: its country code (LOCALE_ICOUNTRY) is none of
// 1, 2, 50 to 59, 500 to 599. Not metric when the locale cannot be read.
bool bIsMetric();
// The same test on a given country code.
bool IsMetricCountryCode(long countryCode);
