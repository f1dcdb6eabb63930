// The record stream (SPLRECORD) that the PCL output module writes into its output buffer and
// the spooler shim executes: a 12-byte header of three little-endian 32-bit words {op, length
// or parameter, tag 0xADD1}, then the payload. This is the one declaration of the format;
// the writer and the executor both include it, so they agree on every op and payload length.
#pragma once

#include <windows.h>

#include <cstddef>

// The header as it lies in the buffer (byte-exact: it crosses a module boundary inside the
// print stream). Headers sit at any byte offset of a buffer: read and write them with
// SplGetRecord / SplPutRecord, never through a cast pointer.
#pragma pack(push, 1)
struct SPLRECORD {
  DWORD dwOp;    // one of SPLOP_*
  LONG lValue;   // the payload length for ops that carry one (SplOpHasPayload), else a parameter
  DWORD dwTag;   // SPLRECORD_TAG
};
#pragma pack(pop)
static_assert(sizeof(SPLRECORD) == 12, "SPLRECORD header is 12 bytes");
static_assert(offsetof(SPLRECORD, dwOp) == 0, "op at offset 0");
static_assert(offsetof(SPLRECORD, lValue) == 4, "length or parameter at offset 4");
static_assert(offsetof(SPLRECORD, dwTag) == 8, "tag at offset 8");

constexpr DWORD SPLRECORD_TAG = 0xADD1;
constexpr DWORD SPLRECORD_HEADER_SIZE = sizeof(SPLRECORD);

enum : LONG {
  SPLOP_SETFILE = 0,            // UTF-16 name + terminator; length <= 0: no payload, name cleared
  SPLOP_STARTCAPTURE = 1,       // no payload
  SPLOP_ENDCAPTURE = 2,         // no payload
  SPLOP_DISCARDCAPTURE = 3,     // parameter n (1-based; -1 the last; -2 all)
  SPLOP_REPLAYCAPTURE = 4,      // parameter n (-1 the last)
  SPLOP_COPYFILE = 5,           // UTF-16 name + terminator
  SPLOP_FILESIZE = 6,           // UTF-16 name + terminator
  SPLOP_FILESIZEPLUS = 7,       // UTF-16 name + terminator, then a 32-bit number
  SPLOP_FILESIZEBINARY = 8,     // UTF-16 name + terminator
  SPLOP_CAPTURESIZE = 9,        // parameter n (-1 the last)
  SPLOP_DATA = 15,              // printer data: into the open capture, else to the printer
  SPLOP_DIRECTDATA = 16,        // printer data straight to the printer
  SPLOP_SETPRINTERDATA = 17,    // value name + terminator, printer name + terminator, data
  SPLOP_COPYFILETOCAPTURE = 18, // UTF-16 name + terminator
};

// Ops whose second word counts the payload bytes that follow the header. For every other op
// the word is a parameter and no payload follows. A payload op with a length of 0 or less
// (as a signed number) carries no payload either; data ops count their length unsigned.
inline bool SplOpHasPayload(LONG op) {
  return op == SPLOP_SETFILE || (op >= SPLOP_COPYFILE && op <= SPLOP_FILESIZEBINARY) || op == SPLOP_DATA ||
         op == SPLOP_DIRECTDATA || op == SPLOP_SETPRINTERDATA || op == SPLOP_COPYFILETOCAPTURE;
}
inline bool SplOpIsData(LONG op) { return op == SPLOP_DATA || op == SPLOP_DIRECTDATA; }

// The payload bytes a record carries, from its header.
inline DWORD SplPayloadSize(const SPLRECORD &r) {
  const LONG op = static_cast<LONG>(r.dwOp);
  if (!SplOpHasPayload(op)) return 0;
  if (SplOpIsData(op)) return static_cast<DWORD>(r.lValue);
  return r.lValue > 0 ? static_cast<DWORD>(r.lValue) : 0;
}

// The number a SPLOP_FILESIZEPLUS record adds follows the name and its terminator:
// payload = 2 x (name units) + 2 + 4 bytes.
constexpr DWORD SPLRECORD_FILESIZEPLUS_NUMBER_SIZE = 4;

inline void SplPutRecord(BYTE *p, LONG op, LONG value) {
  const DWORD words[3] = {static_cast<DWORD>(op), static_cast<DWORD>(value), SPLRECORD_TAG};
  for (int w = 0; w < 3; ++w)
    for (int b = 0; b < 4; ++b) p[4 * w + b] = static_cast<BYTE>(words[w] >> (8 * b));
}
inline SPLRECORD SplGetRecord(const BYTE *p) {
  DWORD words[3];
  for (int w = 0; w < 3; ++w)
    words[w] = static_cast<DWORD>(p[4 * w]) | static_cast<DWORD>(p[4 * w + 1]) << 8 |
               static_cast<DWORD>(p[4 * w + 2]) << 16 | static_cast<DWORD>(p[4 * w + 3]) << 24;
  SPLRECORD r;
  r.dwOp = words[0];
  r.lValue = static_cast<LONG>(words[1]);
  r.dwTag = words[2];
  return r;
}

// The spooler shim's exports, which the PCL output module binds by name. Each one's type is
// declared once, here: the shim declares its exports with these types and the PCL output
// module calls them through them.
typedef HANDLE WINAPI DRVSPLSTARTDOC_FN(HANDLE printer, DWORD jobId);
typedef BOOL WINAPI DRVSPLWRITEPRINTER_FN(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
typedef BOOL WINAPI DRVSPLJOB_FN(HANDLE job);  // DrvSplStartPage, DrvSplEndPage, DrvSplEndDoc, DrvSplAbort
typedef void WINAPI DRVSPLCLOSE_FN(HANDLE job);
