// The spooler shim's exports, which the PCL output module binds by name at every document
// start, in the order it calls them: DrvSplStartDoc, then per page DrvSplStartPage and
// DrvSplEndPage with any number of DrvSplWritePrinter, DrvSplEndDoc or DrvSplAbort, and
// finally DrvSplClose.
#pragma once

#include <windows.h>

#include "splrecord.h"  // the exports' types, shared with the PCL output module

extern "C" {
__declspec(dllexport) DRVSPLSTARTDOC_FN DrvSplStartDoc;
__declspec(dllexport) DRVSPLWRITEPRINTER_FN DrvSplWritePrinter;
__declspec(dllexport) DRVSPLJOB_FN DrvSplStartPage;
__declspec(dllexport) DRVSPLJOB_FN DrvSplEndPage;
__declspec(dllexport) DRVSPLJOB_FN DrvSplEndDoc;
__declspec(dllexport) DRVSPLJOB_FN DrvSplAbort;
__declspec(dllexport) DRVSPLCLOSE_FN DrvSplClose;
}
