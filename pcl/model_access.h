// The model accessors of the PCL core: every model-dependent value the PCL core uses, read
// from the model description (mostly its PCL description, PCLData) and the settings record
// through the model control block. Settings references are resolved with the MCB's part
// offsets and bounded by its record size; a table index outside its table takes the table's
// default instead of reading past it.
#pragma once

#include <windows.h>

#include "cdevmode.h"
#include "fontres.h"
#include "mcb.h"
#include "pcldata.h"
#include "pdev.h"

// The PCL description, or nullptr when the model has none or it is not the expected record.
const PCLDATA *pdlGetPCLData(const MCB *mcb);
// A value field: the number itself, or the setting a SETTINGREF value names (0 when the
// reference does not resolve).
LONG pdlResolveValue(const MCB *mcb, const CDEVMODE *rec, LONG value);
// Address of a settings field inside the record (4 bytes must fit); nullptr otherwise.
BYTE *pdlGetSettingAddress(const MCB *mcb, CDEVMODE *rec, SETTINGREF ref);
const CDEVMODE_PS *pdlStickyPart(const MCB *mcb, const CDEVMODE *rec);
CDEVMODE_PS *pdlStickyPart(const MCB *mcb, CDEVMODE *rec);
const CDEVMODE_SS *pdlRunTimePart(const MCB *mcb, const CDEVMODE *rec);
CDEVMODE_SS *pdlRunTimePart(const MCB *mcb, CDEVMODE *rec);

const PCLFONTINFO *pdlGetFontInfo(const MCB *mcb);
DWORD pdlGetModelFlags(const MCB *mcb);
// The resolution entry of iResolution (the first entry when out of range); FALSE when the
// model lists none.
BOOL pdlGetResolution(const MCB *mcb, const CDEVMODE *rec, ULONG *xdpi, ULONG *ydpi);
// Index of the resolution entry iResolution selects (0 when out of range).
LONG pdlResolutionIndex(const MCB *mcb, const CDEVMODE *rec);
LONG pdlGetBandMemory(const MCB *mcb, const CDEVMODE *rec);  // megabytes, 6 for 0
LONG pdlGetClippedPolygonFill(const MCB *mcb);
LONG pdlGetRenderMode(const MCB *mcb, const CDEVMODE *rec);  // RENDER_RASTER or RENDER_VECTOR
void pdlSetRenderMode(const MCB *mcb, CDEVMODE *rec, LONG mode);
// All-text-to-black answer of fAllTextToBlack; *maxRun receives the run limit.
LONG pdlGetAllTextToBlack(const MCB *mcb, const CDEVMODE *rec, LONG *maxRun);
LONG pdlGetMaxCompression(const MCB *mcb);
LONG pdlUseDeviceFonts(const MCB *mcb, const CDEVMODE *rec);
void pdlSetUseDeviceFonts(const MCB *mcb, CDEVMODE *rec, BOOL use);
LONG pdlUseHPGLText(const MCB *mcb, const CDEVMODE *rec);
LONG pdlIsFontDownloadJob(const CDEVMODE *rec);
LONG pdlGetFontCount(const MCB *mcb);
LONG pdlGetFirstFontId(const MCB *mcb);
// Bytes of printer memory for soft fonts (never below 0).
LONG pdlGetPrinterMemory(const MCB *mcb, const CDEVMODE *rec);
// Page geometry in device pixels for the given resolution.
void pdlGetPageGeometry(MCB *mcb, CDEVMODE *rec, ULONG xdpi, ULONG ydpi, PAGEGEOMETRY *out);
LONG *pdlGetCartridges(const MCB *mcb, CDEVMODE *rec);
const HTRECORD *pdlGetHalftone(const MCB *mcb, const CDEVMODE *rec);
HTCELLRES pdlGetHalftoneCellRes(const MCB *mcb, const CDEVMODE *rec);
DWORD pdlGetGrayWeights(const MCB *mcb, const CDEVMODE *rec);
LONG pdlGetPassthrough(const MCB *mcb, const CDEVMODE *rec);
LONG pdlGetBitmapFontHeader(const MCB *mcb, const CDEVMODE *rec);
// The halftone pattern size of the record's DevHTInfo.
LONG pdlGetHTPatternSize(const MCB *mcb, const CDEVMODE *rec);
