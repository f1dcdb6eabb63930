// The one sanitising step that a settings record goes through after outside data (an
// application's DEVMODE, a record replaced by escape) has been merged into it and before
// anything uses it: the header stamped again from the printer's model control block, every
// value that selects a table entry checked against its table (falling back to the default
// record's value), every text field terminated within its size, the texts that go into PJL
// lines stripped of CR, LF, double quotes and other control characters, the overlay path kept
// only inside the overlay folder, and slots that once held pointers cleared.
#pragma once

#include <windows.h>

#include "mcb.h"

// Which parts came from outside and are sanitised beyond the header.
enum : DWORD {
  SANITIZE_DOCUMENT = 0x1,         // the DEVMODE part (every merge)
  SANITIZE_PRINTER_STICKY = 0x2,   // printer data read back, a full record by escape
  SANITIZE_RUN_TIME = 0x4,         // a full record by escape
  SANITIZE_ALL = 0x7,
};

// Sanitises `record` (a full record of the MCB's layout). FALSE without an MCB or record.
BOOL ModelSanitizeSettings(MCB *mcb, CDEVMODE *record, DWORD parts = SANITIZE_DOCUMENT);

// The PJL text rule on its own: removes every byte below 0x20, 0x7F and the double quote from
// the zero-terminated text in `text` (at most `size` bytes), always leaving it terminated and
// zero-filled to `size`. Exposed for the job-control code that fills these fields.
void SanitizePjlText(CHAR *text, size_t size);
// True when `path` names a file inside `folder` (at any depth) without "." or ".." components,
// forward slashes, alternate streams or an empty component; the comparison of the folder
// ignores ASCII case.
bool PathInsideFolder(const WCHAR *path, size_t pathSize, const WCHAR *folder, size_t folderSize);
