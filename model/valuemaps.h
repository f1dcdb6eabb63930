// Value maps between public DEVMODE fields and private settings: the VALUEMAP lookup in its four
// modes, ranges, the paper-source (bin) mapping under the bins' availability programs, the
// resolution mapping, the defaults of each public field, and the duplexer, collator and
// maximum-copies answers of the model.
#pragma once

#include <windows.h>

#include "mcb.h"

// Mapping modes shared by every map.
enum : LONG {
  MAP_UICB_TO_DM = 0,    // setting -> DEVMODE
  MAP_DM_TO_UICB = 1,    // DEVMODE -> setting
  MAP_DM_TO_DM = 2,      // validation and merge
  MAP_UICB_TO_UICB = 3,  // setting -> setting
};

// Looks `value` up in `map`. Mode 0: the DEVMODE value beside the setting value; 1: the setting
// value beside the DEVMODE value; 2: the value itself when the DEVMODE column holds it; 3: the
// value itself when the setting column holds it. `defaultValue` is given in DEVMODE terms; in
// modes 1 and 3 it is translated through the map first (unchanged when the DEVMODE column does
// not hold it). Not found: the (translated) default and *notFound 1; found: *notFound 0. A
// search stops at the first VALUEMAP_END of the column it searches. No map: not found.
LONG MapValue(LONG value, LONG mode, const VALUEMAP *map, LONG defaultValue, LONG *notFound);

// The value inside [minimum, maximum] (flag 0), else the nearer bound (flag 1).
LONG MapRange(LONG value, LONG minimum, LONG maximum, LONG *outOfRange);

// The paper-source mapping over the model's bin list; a bin counts only while its availability
// program holds for the record (evaluated with the mode as the caller argument). Mode 0: index
// -> DEVMODE bin number; 1: bin number -> index of the first valid entry with it; 2: bin number
// -> itself when a valid entry has it; 3: index -> itself when valid. `defaultValue` is a
// DEVMODE bin number converted into the result's space; a default that is not valid either
// becomes the first bin (index 0, or its number). Not found: that default and *notFound 1.
LONG MapBinValue(MCB *mcb, CDEVMODE *record, LONG value, LONG mode, LONG defaultValue,
                 LONG *notFound);

// The resolution mapping. Mode 0: *printQuality := the default print quality. Mode 1:
// *resolution := the index of the first square resolution (equal axes) with `value` dots per
// inch; entries with unequal axes are passed over; unchanged when none matches (as for the
// negative print qualities). Mode 2: nothing. Mode 3: an index outside the list becomes the
// default index 0. Always TRUE. Either output may be null when its mode does not write it.
BOOL PCLMapResolution(MCB *mcb, SHORT *printQuality, LONG *resolution, LONG value, LONG mode);
// The same over an explicit resolution list.
BOOL PCLMapResolutionList(const RESENTRY *list, LONG count, SHORT *printQuality, LONG *resolution,
                          LONG value, LONG mode);

// Defaults of the public fields (DEVMODE terms), taken from the default record and the model's
// capability records. The TrueType default is the default record's dmTTOption.
LONG ModelGetDefaultOrientation(const MCB *mcb);
LONG ModelGetDefaultSource(const MCB *mcb);
LONG ModelGetDefaultColour(const MCB *mcb);
LONG ModelGetDefaultPrintQuality(const MCB *mcb);
LONG ModelGetDefaultDuplex(const MCB *mcb);
LONG ModelGetDefaultCollate(const MCB *mcb);
LONG ModelGetDefaultTTOption(const MCB *mcb);
LONG ModelGetDefaultResolution(const MCB *mcb);

// 0 when the capability record's first word is 0; else its program's value, or the first word
// when it has none. Duplex here only with the duplex unit; collation always.
LONG ModelHasDuplex(MCB *mcb, CDEVMODE *record);
LONG ModelHasCollator(MCB *mcb, CDEVMODE *record);
// The first maximum-copies rule that holds (1 when none); ModelGetMaxCopies lowers it to the
// record's bin's entry of BinCopiesMap when that map lists the bin.
LONG ModelGetMaxDeviceCopies(MCB *mcb, CDEVMODE *record);
LONG ModelGetMaxCopies(MCB *mcb, CDEVMODE *record);
