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
  ESC_EPSPRINTING_PASSED_ON = 32801,  // the application's escape 33 passed on
};
