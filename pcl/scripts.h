// The PCL core's interpreter of the model's command scripts and its dependency evaluator, the
// widest of the package's evaluators: it reads the job's settings, the last-sent copy and the
// model's default record, and stores into the job's settings. The graphics driver runs every
// dependency program of its model library through it (module slot 29).
#pragma once

#include <windows.h>

#include "fontres.h"
#include "pdev.h"
#include "script_records.h"

// Script kinds of pdlGetScript.
enum : LONG { SCRIPT_JOBSTART = 0, SCRIPT_JOBEND = 1, SCRIPT_PAGESTART = 2, SCRIPT_PAGEEND = 3, SCRIPT_ABORT = 4 };
const ACTIONLIST *pdlGetScript(const MCB *mcb, LONG kind);
// The scripts of font-download jobs from the model's soft-font data (SOFTFONT_SCRIPT_*), NULL
// for any other index or when the model has none.
const ACTIONLIST *pdlGetSoftFontScript(const MCB *mcb, LONG index);

// Interprets a script against the device context's settings and page geometry.
void pdlRunScript(PDEV *pdev, const ACTIONLIST *script);
void pdlInterpretScript(PDEV *pdev, const ACTIONLIST *script, CDEVMODE *settings, const PAGEGEOMETRY &page);

// Module slot 29. A null program gives 1.
LONG pdlEvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first, CDEVMODE *second,
                             LONG argument);
// The program with `settings` first, the last-sent copy second and cPages as the argument.
LONG pdlEvaluateCondition(PDEV *pdev, const DEPENDENCY *program, CDEVMODE *settings);

// Address of `width` bytes of a script variable (area and position); nullptr when it lies
// outside its record. *limit receives the bytes from there to the end of the field's record.
BYTE *pdlResolveVariable(PDEV *pdev, LONG area, LONG position, CDEVMODE *settings, DWORD width, DWORD *limit = nullptr);

// Text from settings as it may go into a quoted PJL or HP-GL/2 value: control characters,
// the double quote and DEL are left out, and at most `size` bytes are read. Returns the
// length written into `out` (capacity at least size + 1).
DWORD pdlFilterQuotedText(const BYTE *text, DWORD size, char *out);
// A spool-time line as the job-review code stores it: "@PJL SET SPOOLTIME=" and a quoted value
// of printable characters, then CR LF. Returns its length, 0 when the field holds no such line.
DWORD pdlCheckSpoolTimeLine(const BYTE *text, DWORD size);
