// The argument records of the model's command-script nodes that the root record's own types
// do not declare (modeldata.h has ACTION, ACTDEP, ACTCMD and COMMAND), and the model's five
// top-level scripts (MODELDATA ids 11 to 15). Records holding pointers let their size follow
// the platform; the interpreter reads them by field, never by a counted offset.
#pragma once

#include "modeldata.h"

// ACT_SEND: the argument points at the COMMAND itself.
// ACT_SEND_INDEXED: ACTCMD whose pCommand points at a COMMANDTABLE. A value outside the
// table sends nothing.
struct COMMANDTABLE {
  const COMMAND *pEntries;
  LONG cEntries;
};

// ACT_SEND_TEXT: ACTCMD whose iRef gives the byte size of the text field (the text is never
// read beyond it) and, with ACT_TEXT_PJL_LINE, says that the field holds a whole spool-time
// PJL line rather than a value inside quotes.
constexpr LONG ACT_TEXT_SIZE_MASK = 0xFFFF;
constexpr LONG ACT_TEXT_PJL_LINE = 0x10000;

// ACT_ADDON.
struct ACTADDON {
  LONG a;
  LONG iAddOnId;
  LONG b;
};

// ACT_WRITE_CALLBACK: the first word is not read.
struct ACTWRITECB {
  LONG iUnused;
  LONG a;
  LONG b;
};

// ACT_SPOOL_RECORD: a record-stream operation (kinds 0 to 9 go to the spooler shim, 10 to 14
// change the PCL core's own levels). The variable, for the kinds that take a file name, is a
// UTF-16 text field of cchMax units; a negative position means no name.
struct ACTSPOOL {
  LONG iKind;
  LONG iArea;
  LONG iOffset;
  LONG iParameter;
  const ACTIONLIST *pSub;  // kinds 4 and 5: run before the record
  LONG cchMax;
};
enum : LONG {
  SPOOLKIND_SETFILE = 0,
  SPOOLKIND_STARTCAPTURE = 1,
  SPOOLKIND_ENDCAPTURE = 2,
  SPOOLKIND_DISCARDCAPTURE = 3,
  SPOOLKIND_REPLAYCAPTURE = 4,
  SPOOLKIND_COPYFILE = 5,
  SPOOLKIND_FILESIZE = 6,
  SPOOLKIND_FILESIZEPLUS = 7,
  SPOOLKIND_CAPTURESIZE = 9,
  SPOOLKIND_RESETLEVEL = 10,
  SPOOLKIND_ENDCAPTURELEVEL = 11,
  SPOOLKIND_STARTCAPTURELEVEL = 12,
  SPOOLKIND_REPLAYLEVEL = 13,
  SPOOLKIND_DIRECTLEVEL = 14,
};

// ACT_LOOP: the variable runs from start to end by step, the body running each time.
struct ACTLOOP {
  LONG iArea;
  LONG iOffset;
  const DEPENDENCY *pStart;
  LONG iStep;
  const DEPENDENCY *pEnd;
  const ACTIONLIST *pBody;
};

// ACT_CALL: the argument points at the called list. ACT_FLAG: the argument is the number.
enum : LONG {
  ACTFLAG_REFRESH_PAGE_ON = 0,
  ACTFLAG_REFRESH_PAGE_OFF = 1,
  ACTFLAG_REFRESH_JOBEND_ON = 2,
  ACTFLAG_REFRESH_JOBEND_OFF = 3,
  ACTFLAG_REFRESH_REPLAY_ON = 4,
  ACTFLAG_REFRESH_REPLAY_OFF = 5,
  ACTFLAG_COPY_NOW = 6,
  ACTFLAG_ALL_OFF = 7,
};

// Area 0 positions of the device context that the model's scripts read. The PCL core checks
// that each names the field it is meant to (pcl/scripts.cpp).
enum : LONG { ACT_PDEV_DOCNAME = 0 };

// The model's scripts.
extern const ACTION ScriptJobStart[];
extern const ACTION ScriptJobEnd[];
extern const ACTION ScriptAbort[];
extern const ACTION ScriptPageStart[];
extern const ACTION ScriptPageEnd[];
