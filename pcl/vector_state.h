// The HP-GL/2 state a device context remembers, so that each command is sent only when its
// value changes (see vector.h). The pen position itself is the channel's remembered HP-GL/2
// pen point (PDEVCHANNEL ptPen / fPenSet), shared with the text code, and the raster
// operation is the channel's remembered logical operation (adwRemembered[REMEMBERED_ROP]),
// shared with the raster band, because PCL and HP-GL/2 set the same operation of the printer.
#pragma once

#include <windows.h>

// Fill and screen kinds as HP-GL/2 numbers them.
enum : LONG {
  VECTOR_UNSET = -1,
  FILL_KIND_SOLID = 1,      // "FT1": solid black
  FILL_KIND_SHADED = 10,    // "FT10,0": no ink (white)
  FILL_KIND_PATTERN = 22,   // "FT22,id": a downloaded PCL pattern
};

// The two pattern-brush slots of HP-GL/2 fills: the first bytes of the realized brush each
// one holds, so a brush used again (or alternating with one other) is not downloaded again.
constexpr DWORD VECTOR_SLOT_KEY_BYTES = 40;

struct VECTORSLOT {
  LONG fValid;
  BYTE abKey[VECTOR_SLOT_KEY_BYTES];
};

// A device context's bytes start zeroed; fReady tells that the state has been set to its
// unset values, so a device context never taken through a reset (one continuing a document
// after DrvResetPDEV) does not take zeros for values the printer has.
struct VECTORSTATE {
  LONG fReady;              // set by pdlResetVectorState
  LONG fForceMove;          // the next absolute pen move is sent even when the pen is there
  LONG fObjectOpen;         // a path hook's drawing is in progress
  LONG fRopThisObject;      // the raster operation was set for that drawing
  LONG fWindow;             // an input window is set
  RECTL rcWindow;           // the input window as sent
  LONG iPixelPlacement;     // 0 or 1; VECTOR_UNSET
  LONG iFillKind;           // FILL_KIND_*; VECTOR_UNSET
  LONG iFillId;             // pattern id of FILL_KIND_PATTERN
  LONG iScreenKind;         // pen screen: 0 none, FILL_KIND_SHADED, FILL_KIND_PATTERN; VECTOR_UNSET
  LONG iScreenId;
  LONG iLastSlot;           // index (0: pattern 300, 1: pattern 301) of the slot used last
  VECTORSLOT aSlot[2];
  LONG iCap;                // HP-GL/2 cap and join codes; VECTOR_UNSET
  LONG iJoin;
  LONG iMiter;              // miter limit in hundredths; VECTOR_UNSET
  LONG iPenWidth;           // pen width in 1/1000 mm as sent; VECTOR_UNSET
  LONG iLineType;           // user line type in force: 7 or 8, 0 solid
  LONG iLastUserType;       // the user line type defined last (7 or 8), 0 none yet
};
