// The device context's life cycle in the PCL core: enable, complete, reset and disable (module
// slots 0 to 3), the validity test every hook runs first, the page counters mirrored into the
// settings record for the command scripts, and the ordinary-job query (slot 49).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "mcb.h"
#include "pdev.h"

DHPDEV pdlEnablePDEV(MCB *mcb, DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF *phsurfPatterns,
                     ULONG cjCaps, ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                     LPWSTR pwszDeviceName, HANDLE hDriver);
VOID pdlCompletePDEV(DHPDEV dhpdev, HDEV hdev);
BOOL pdlResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
VOID pdlDisablePDEV(DHPDEV dhpdev);

// TRUE when the pointer is a device context of this module (signature at both ends of the
// fixed part); otherwise ERROR_INVALID_PARAMETER and FALSE.
BOOL pdlValidatePDEV(const void *pdev);

// pages non-zero: the physical and job page numbers advance by pages. pages zero with reset:
// every counter starts again. In every case the physical and job page numbers are written
// into the run-time settings.
void pdlUpdatePageCounters(PDEV *pdev, LONG pages, BOOL reset);

// TRUE unless the settings mark a font-download job or an overlay-maintenance job
// (iMacroMode 2, 3 or 4); *pfNotOrdinary (when given) is 1 exactly when the answer is FALSE.
BOOL pdlIsOrdinaryJob(MCB *mcb, const CDEVMODE *settings, LONG_PTR reserved, LONG *pfNotOrdinary);

// Frees whatever a device context holds (palette, surface, symbol sets, pool). Used by
// disable and by a failing enable.
void pdlDestroyPDEV(PDEV *pdev);
