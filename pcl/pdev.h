// The PCL core's device context (PDEV): the shared head, then the fixed part that only the
// PCL core (and the job-finishing core, which extends a device context) reads, ending with the
// second signature. The job's settings record and its last-sent copy follow the fixed part in
// the same pool block, at the offsets the fixed part records.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "cdevmode.h"
#include "mcb.h"
#include "pcldata.h"
#include "pdev_head.h"

struct PDEVPOOL;
struct FONTENTRY;

// The output entry of a job: pdlWriteDev, or the job-finishing core's hook while it records.
// Every byte the PCL core sends passes here with its output language (channel.h); language 7
// asks for the output buffer to be flushed.
typedef LONG (*PFN_WRITEDEV)(void *pdev, LONG language, const void *data, DWORD size);

// dwFlags bits.
constexpr DWORD PDEV_FLAG_INDOC = 0x1;         // a document is in progress
constexpr DWORD PDEV_FLAG_WRITEFAILED = 0x2;   // a write failed: no more output
constexpr DWORD PDEV_FLAG_CONTINUED = 0x100;   // continues a document of a reset device context
// The flags a reset in mid-document carries over to the new device context.
constexpr DWORD PDEV_FLAGS_CARRIED = 0xB7603;

// Render modes.
constexpr LONG RENDER_RASTER = 1;
constexpr LONG RENDER_VECTOR = 2;

// Deferred output while banding, and the clipped-polygon buffer.
struct PDEVDEFER {
  BYTE *pBuffer;            // 1024 bytes while a surface exists
  DWORD cbCapacity;
  DWORD cbLength;
  DWORD adwState[2][4];     // the two sets of remembered state
  LONG aiLanguage[2];       // the two languages of deferral
  LONG fClippedPolygonFill; // 1: HP-GL/2 fills go through the clipped-polygon buffer
  BYTE *pPolygonBuffer;     // 1024 bytes while a vector surface exists with the fill
  DWORD cbPolygonCapacity;
  DWORD cbPolygonLength;
  LONG lBandTop;            // top row of the band being sent
};

struct PDEVOUTPUT {
  BYTE *pBuffer;            // output buffer
  BYTE *pHeader;            // header of the record being filled
  DWORD cbCapacity;
  DWORD cbUsed;
  LONG fRecordMode;         // the buffer carries records for the spooler shim
  LONG iDataKind;           // ordinary or download data
  LONG iReserved;
};

struct PDEVSHIM {
  HMODULE hModule;          // the spooler shim
  PFN apfn[7];              // its entry points
  HANDLE hJob;              // its job
  LONG fWanted;             // bind the shim at the next document start
};

struct PDEVSOFTFONTS {
  LONG iCreated;            // soft fonts created
  void *pList;              // the job's soft fonts
  BYTE abIdsInUse[2048];    // bit map of the PCL font ids in use
};

// What text output keeps of the printer's text state and of the current string's run
// (text.h). pdlResetGraphicsState forgets all of it.
struct PDEVTEXTRUN {
  DWORD dwFontPCL;           // tag of the current PCL font (0: none)
  DWORD dwFontHPGL;          // tag of the current HP-GL/2 font (0: none)
  LONG cRunBytes;            // bytes collected in the current run
  LONG iHeightPCL, iPitchPCL;    // last sent, 1/100 point and 1/100 character per inch
  LONG iHeightHPGL, iPitchHPGL;
  LONG iDirRun, iDirRise;        // label direction last sent with "DI"
  LONG fDirSet;
  LONG iParseMethod, fVertical, iByteMode;  // double-byte state
  LONG iRotation;            // print direction of the current string
  LONG iMode;                // TEXTMODE_* of the current run
  POINTL ptStart;            // the run's start
  POINTL ptExpected;         // where the next character lands when it follows on
  LONG lFracX, lFracY;       // hundredths of a dot carried with the expected position
  CLIPOBJ *pco;              // the string's clip when it is applied per character or rectangle
  RECTL rclString;           // the string's bounding rectangle
  LONG fSourceTransparent;   // glyph bitmaps set source transparency
  LONG fOutlineModeUsed;     // "CF1" was sent
  LONG fLabelUsed;           // the current string went as labels (ends with "SB;")
  BYTE abRun[256];           // the run's bytes and a terminating NUL
};

struct PDEVSYMSETS {
  LONG cSets;
  LONG cCapacity;
  const BYTE **ppSets;          // RT_SYMBOLSET records (resources in place or pool copies)
  const BYTE *pDefault;         // the set whose mask is the default mask
  const BYTE *pDefaultComponents;
};

struct PDEVCOUNTERS {
  LONG iPhysicalPage;
  LONG iJobPage;
  LONG iInstructionPage;
  LONG iSavedJobPage;
  LONG iTotalJobPages;
  LONG iTotalPhysicalPages;
  LONG iCopyNumber;
  LONG iInsertedBlankPage;
  LONG fBanded;
};

// Page geometry in device pixels.
struct PAGEGEOMETRY {
  LONG cxPage;
  LONG cyPage;
  LONG cxPrintable;
  LONG cyPrintable;
  LONG xOffset;
  LONG yOffset;
};

// ---- state of the output channel, the record stream, the command scripts and the document
// and page sequencing (channel.h, record_stream.h, scripts.h, sequencing.h) ----------------
struct CAPTURENODE;
struct PDEVCHANNEL {
  LONG fOutputReady;           // the output buffer exists and record mode has been decided
  LONG fCapturing;             // a capture started by a script is running
  DWORD adwRemembered[4];      // current set: colour, pattern, logical operation, 16-bit value
  CAPTURENODE *pCaptureList;   // reference-counted copies of settings records
  CAPTURENODE **ppCaptureStack;
  LONG cCaptureStack;
  LONG cCaptureCapacity;
  POINTL ptCursor;             // remembered PCL cursor point
  LONG fCursorSet;
  POINTL ptPen;                // remembered HP-GL/2 pen point
  LONG fPenSet;
  LONG iPrintDirection;        // 0, 90, 180 or 270
  LONG iOutlineMode;           // escape 15005
  LONG iOutlinePenWidth;
  BYTE abOutlineRop[2];
  WORD wReserved;
  LONG iSymbolSetPCL;          // current PCL and HP-GL/2 symbol-set codes (-1 unset)
  LONG iSymbolSetHPGL;
};

struct PDEV {
  PDEVHEAD head;                 // shared with the graphics driver and the job-finishing core
  DWORD dwStickyOffset;          // printer-sticky part of the settings record from the start
  DWORD cbSettings;              // size of the settings record (the MCB's full size)
  DWORD dwLastSentOffset;        // last-sent copy from the start
  PAGEGEOMETRY rcPage;
  PFN_WRITEDEV pfnWriteDev;
  LONG iLanguage;                // current output language
  LONG cPages;                   // pages begun in the job
  CHAR szDocName[160];
  HANDLE hPrinter;
  void *pJFState;                // the job-finishing core's recording state
  LONG iBandLanguage;
  PDEVPOOL *pPool;
  ULONG ulXRes, ulYRes;
  ULONG ulLogPixelsX, ulLogPixelsY;
  LONG cCopies;
  const HTRECORD *pHalftone;
  BYTE abPatternSent[256];
  HDEV hdev;
  HSURF hsurf;
  HPALETTE hpal;
  PDEVDEFER defer;
  LONG iRenderMode;
  alignas(8) BYTE abGraphicsState[1152];  // remembered PCL and HP-GL/2 state (graphics_state.h)
  DWORD dwModelFlags;
  LONG fRefreshAtPage, fRefreshAtJobEnd;
  DWORD adwCaptureStack[4];
  LONG aiResetLevel[3];
  LONG iDirectLevel;
  LONG fRefreshAtReplay;
  PDEVOUTPUT output;
  PDEVSHIM shim;
  DWORD dwCleared;
  DWORD dwFlags;
  FONTENTRY *pFontTable;
  LONG cDeviceFonts, cFileFonts;
  PDEVSOFTFONTS softFonts;
  void *pDownloadFont;
  BYTE abUnicodePages[256];
  LONG iHPGLValue;
  LONG lSoftFontMemory, lSoftFontLowWater;
  PDEVSYMSETS symbolSets;
  DWORD dwGrayWeights;
  LONG iPassthrough;
  PDEVCOUNTERS counters;
  LONG cBands;
  ULONG ulHTPatternSize;
  FLONG flSurfaceHooks;          // the hooks the last surface was associated with
  PDEVCHANNEL chan;              // output channel, record stream, scripts, sequencing
  PDEVTEXTRUN textRun;           // text output's current run
  FD_GLYPHSET **ppGlyphSets;     // the glyph set of each font, built on GDI's first query
  LONG cGlyphSets;
  LONG lSoftFontBudget;          // the usable soft-font memory the low-water mark follows
  DWORD dwReserved;              // keeps the second signature the last dword
  DWORD dwSignature2;            // PDEV_SIGNATURE: the last dword of the fixed part
};
static_assert(offsetof(PDEV, head) == 0, "the shared head starts the device context");
static_assert(offsetof(PDEV, dwSignature2) + sizeof(DWORD) == sizeof(PDEV),
              "the second signature is the last dword of the fixed part");

// The fixed part's size: where the settings record starts.
constexpr DWORD PDEV_FIXED_SIZE = static_cast<DWORD>(sizeof(PDEV));

// Font table entry (device fonts, then file fonts).
struct FONTENTRY {
  const BYTE *pMetrics;      // RT_FONTMETRICS record
  DWORD flags;               // bit 0 as loaded, bit 1 from the database or a download job
  const BYTE *pSymbolSet;
};

inline PDEV *AsPdev(DHPDEV dhpdev) { return reinterpret_cast<PDEV *>(dhpdev); }
inline CDEVMODE *PdevSettings(PDEV *pdev) { return pdev->head.pSettings; }
inline CDEVMODE_PS *PdevSticky(PDEV *pdev) {
  return reinterpret_cast<CDEVMODE_PS *>(reinterpret_cast<BYTE *>(pdev) + pdev->dwStickyOffset);
}
inline CDEVMODE_SS *PdevRunTime(PDEV *pdev) {
  return reinterpret_cast<CDEVMODE_SS *>(reinterpret_cast<BYTE *>(pdev->head.pSettings) +
                                         pdev->head.pMCB->iOffsetSS);
}
inline BYTE *PdevLastSent(PDEV *pdev) { return reinterpret_cast<BYTE *>(pdev) + pdev->dwLastSentOffset; }
