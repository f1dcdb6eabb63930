// The private escapes by which the printer interface DLL, the graphics driver's output modules
// and the journal player exchange settings, names and job facts on a job's device context.
// Numbers as every party sends and answers them.
#pragma once

enum PRIVATE_ESCAPE : int {
  ESC_GETSETTINGS = 15000,
  ESC_SETSETTINGS = 15001,
  ESC_GETSETTINGSSIZE = 15002,
  ESC_CANCELJOB = 15003,
  ESC_GETPAGENUMBER = 15004,
  ESC_OUTLINEMODE = 15005,
  ESC_RESIDENTFONTS = 15010,
  ESC_DOWNLOADFONT = 15011,
  ESC_DOWNLOADFONTDB = 15012,
  ESC_GETJOURNALNAME = 15220,
  ESC_SETJOURNALNAME = 15221,
  ESC_GETOUTPUTNAME = 15222,
  ESC_SETOUTPUTNAME = 15223,
  ESC_GETDOCNAME = 15224,
  ESC_SETDOCNAME = 15225,
  ESC_JOBFINISHING = 15226,  // asked only through QUERYESCSUPPORT
  ESC_GETPRINTERNAME = 15227,
  ESC_SETPRINTERNAME = 15228,
  ESC_BEGININSTRUCTIONPAGE = 15230,
  ESC_ENDINSTRUCTIONPAGE = 15231,
  ESC_PAGEMARK = 15212,
  ESC_EPSPRINTING_PASSED_ON = 32801,  // the application's escape 33 passed on
};

#include <windows.h>

#include <cstddef>

// One installed TrueType face of the list sent with ESC_RESIDENTFONTS.
struct RESIDENTFONT {
  WCHAR szFace[32];       // zero-filled
  WORD wWeight;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  BYTE bFlags;            // RESIDENTFONT_*
  BYTE bZero;
};
constexpr BYTE RESIDENTFONT_ITALIC = 0x1;
constexpr BYTE RESIDENTFONT_UNDERLINE = 0x2;
constexpr BYTE RESIDENTFONT_STRIKEOUT = 0x4;
static_assert(sizeof(RESIDENTFONT) == 70 && offsetof(RESIDENTFONT, wWeight) == 64 &&
                  offsetof(RESIDENTFONT, bCharSet) == 66 && offsetof(RESIDENTFONT, bPitchAndFamily) == 67 &&
                  offsetof(RESIDENTFONT, bFlags) == 68 && offsetof(RESIDENTFONT, bZero) == 69,
              "resident-font entries are 70 bytes");

// The page-mark request of escape 15212: 67 bytes, packed, little-endian, sent as input and
// as output of the same size. The word at PAGEMARK_ANSWER was once a pointer to the answer;
// the answer now comes back in that word of the escape's output, and a value found there in
// the input is never used as an address.
constexpr size_t PAGEMARK_SIZE = 67;
constexpr size_t PAGEMARK_LENGTH = 0;    // u32, 67
constexpr size_t PAGEMARK_REQUEST = 4;   // u16, 21
constexpr size_t PAGEMARK_ANSWER = 8;    // u32, the answer (0: no marks)
constexpr size_t PAGEMARK_CODE = 12;     // u16, the mark code
constexpr size_t PAGEMARK_TURN = 14;     // u16
constexpr size_t PAGEMARK_BACK = 16;     // byte
constexpr size_t PAGEMARK_SCALE = 17;    // u32
constexpr size_t PAGEMARK_CELL = 35;     // 4 x i32
constexpr size_t PAGEMARK_BORDER = 51;   // 4 x i32
constexpr WORD PAGEMARK_REQUEST_MARKS = 21;
static_assert(PAGEMARK_BORDER + 16 == PAGEMARK_SIZE, "page-mark requests are 67 bytes");
