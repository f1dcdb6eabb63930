// The settings accessors published in the driver-configuration table (slots 2 to 49): model
// lists by table id, setting references, plain and derived readers, the About box's module
// queries, the escape-style operations and the per-printer integers. This model has no model
// query callback, so every answer comes from the tables.
#pragma once

#include <windows.h>

#include "mcb.h"
#include "uitables.h"

const tabList *ModelGetTabList(MCB *mcb);
const WarningList *ModelGetWarningList(MCB *mcb);
const WarningList *ModelGetPageChangeWarningList(MCB *mcb);
const WarningList *ModelGetOKOrApplyWarningList(MCB *mcb);
const DialogList *ModelGetDialogList(MCB *mcb);
const void *ModelGetHTMLResourceList(MCB *mcb);
const void *MdlGetActionList(MCB *mcb, LONG kind);

BOOL MdlGetDefaultValue(MCB *, CDEVMODE *, DWORD item, LONG *out);
LONG MdlGetItemCount(MCB *, CDEVMODE *, DWORD item, LONG count);
LONG MdlDefaultUICB(MCB *mcb, CDEVMODE *record);
BOOL MdlIsDefaultUICBValid(MCB *mcb);

LONG MdlGetNumModules(MCB *mcb);
LONG MdlGetModuleOffset(MCB *mcb, LONG position);
LONG MdlGetModuleDescriptionID(MCB *mcb, LONG index);
const WCHAR *MdlGetModuleName(MCB *mcb, LONG index);
LONG MdlIsModuleKernelMode(MCB *mcb, LONG type);

LONG MdlIsOrientationPortrait(MCB *, CDEVMODE *);
LONG MdlIsMirror(MCB *, CDEVMODE *);
LONG MdlIsNegative(MCB *, CDEVMODE *);
LONG MdlIsEdgeToEdge(MCB *, CDEVMODE *);
LONG MdlIsPaperEnvelope(MCB *, CDEVMODE *);
LONG MdlIsUnitsImperial(MCB *, CDEVMODE *);
LONG MdlIsPaperSizeValid(MCB *, CDEVMODE *, LONG index);
LONG MdlIsOrientationValid(MCB *, CDEVMODE *, LONG index);
LONG MdlHasSeparators(MCB *, CDEVMODE *);
LONG MdlGetMinWidth(MCB *, CDEVMODE *);
LONG MdlGetMinLength(MCB *, CDEVMODE *);
LONG MdlGetMaxWidth(MCB *, CDEVMODE *);
LONG MdlGetMaxLength(MCB *, CDEVMODE *);
LONG MdlGetScale(MCB *, CDEVMODE *);
LONG MdlGetRotation(MCB *, CDEVMODE *);
LONG MdlGetPaperResolutionUnits(MCB *, CDEVMODE *);
LONG MdlGetMultiUp(MCB *, CDEVMODE *);
LONG MdlGetMultiUpRows(MCB *, CDEVMODE *);
LONG MdlGetMultiUpColumns(MCB *, CDEVMODE *);
LONG MdlGetPaperMarginTop(MCB *, CDEVMODE *);
LONG MdlGetPaperMarginLeft(MCB *, CDEVMODE *);
LONG MdlGetPaperMarginBottom(MCB *, CDEVMODE *);
LONG MdlGetPaperMarginRight(MCB *, CDEVMODE *);
LONG MdlGetPaperWidth(MCB *, CDEVMODE *);
LONG MdlGetPaperLength(MCB *, CDEVMODE *);
LONG MdlGetPaperUnits(MCB *, CDEVMODE *);
LONG MdlGetPaperSizeCount(MCB *, CDEVMODE *);
LONG MdlGetOrientationCount(MCB *, CDEVMODE *);
SETTINGREF MdlGetPaperSizeOffset(MCB *);
SETTINGREF MdlGetOrientationOffset(MCB *);

// Escape-style operations. A value pointer of none means "no value given".
LONG MdlEnableDuplex(MCB *mcb, CDEVMODE *record, const LONG *value);
LONG MdlSetCopyCount(MCB *mcb, CDEVMODE *record, const LONG *value, LONG *out);
// Output: `count` 32-bit bin numbers, then `count` names of 24 units.
LONG MdlEnumPaperBins(MCB *mcb, CDEVMODE *record, const LONG *count, void *output);
LONG MdlGetSetPaperBins(MCB *mcb, CDEVMODE *record, const LONG *newBin, LONG *out);
LONG MdlGetSetPrintOrient(MCB *mcb, CDEVMODE *record, const LONG *newOrientation);
// Tells every top-level window that the printer's settings changed (WM_DEVMODECHANGE with the
// record as parameter), never waiting on a window of another thread.
void ChangeEnvironment(MCB *mcb, CDEVMODE *record);

// Per-printer integers under HKLM "...\Printers\<name, backslashes as commas>\PrinterDriverData".
LONG MdlGetApplicationInt(const WCHAR *printer, const WCHAR *value, LONG fallback);
BOOL MdlSetApplicationInt(const WCHAR *printer, const WCHAR *value, LONG v);
// The decimal text's value: an optional leading "-", then digits up to the end or a blank;
// other characters are skipped.
LONG GetUInt(const WCHAR *text);
