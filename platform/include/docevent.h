// Document events: the codes GDI raises on a printer interface DLL's DrvDocumentEvent around
// every device-context and document step, its answers, and the input records of the events.
// Included by winddiui.h; the records hold native pointers, so their sizes follow the
// platform (a DLL checks cbIn against sizeof of these records).
//
//   int DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID pvIn,
//                        ULONG cbOut, PVOID pvOut);
//
// What pvIn and pvOut hold, by event:
//   CREATEDCPRE   dc is NULL. pvIn: DOCEVENT_CREATEDCPRE. pvOut: a DEVMODEW * (cbOut =
//                 sizeof(PDEVMODEW)) the DLL may set to the DEVMODE GDI should use instead.
//   CREATEDCPOST  pvIn: the DEVMODEW * written at CREATEDCPRE (cbIn = sizeof(PDEVMODEW)).
//                 dc is NULL when the creation failed after CREATEDCPRE.
//   RESETDCPRE    pvIn: the caller's DEVMODEW * (cbIn = sizeof(PDEVMODEW)). pvOut: a
//                 DEVMODEW * the DLL may set, as at CREATEDCPRE.
//   RESETDCPOST   pvIn: the DEVMODEW * written at RESETDCPRE.
//   STARTDOC      pvIn: a DOCINFOW * (cbIn = sizeof(DOCINFOW *)) pointing at GDI's copy of
//                 the caller's DOCINFOW. The DLL may change the copy's output name or point
//                 the slot at a DOCINFOW of its own; buffers it hands over must stay valid
//                 until the document ends. An answer of DOCUMENTEVENT_FAILURE cancels StartDoc.
//   ESCAPE        pvIn: DOCEVENT_ESCAPE. pvOut/cbOut: the caller's output buffer and size.
//   other events  no input, no output.
#pragma once

#include "windef.h"
#include "wingdi.h"

#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_LAST 14

#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

typedef struct _DOCEVENT_CREATEDCPRE {
  PWSTR pszDriver;  // the driver name given to CreateDC (may be NULL)
  PWSTR pszDevice;  // the printer name
  PDEVMODEW pdm;    // the caller's DEVMODE, or NULL
  BOOL bIC;         // TRUE for CreateIC
} DOCEVENT_CREATEDCPRE, *PDCEVENT_CREATEDCPRE;

typedef struct _DOCEVENT_ESCAPE {
  int iEscape;     // the escape number
  int cjInput;     // size of the input data
  PVOID pvInData;  // the input data
} DOCEVENT_ESCAPE, *PDOCEVENT_ESCAPE;

typedef int(WINAPI *PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                          PVOID pvOut);
