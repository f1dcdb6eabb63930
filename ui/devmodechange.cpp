// The broadcast that tells every top-level window a printer's settings changed.
#include <windows.h>

#include "accessors.h"

namespace {
// A window that does not answer within this time is skipped, so a hung application never
// holds the property sheet that changed a setting.
constexpr UINT kBroadcastTimeoutMs = 1000;
}  // namespace

// WM_DEVMODECHANGE goes to HWND_BROADCAST with the record's address as parameter, through the
// window manager's send with a time-out that gives up on a window that does not answer
// (SMTO_ABORTIFHUNG), so a window of another thread never holds the caller.
void ChangeEnvironment(MCB *, CDEVMODE *record) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(record), SMTO_ABORTIFHUNG,
                      kBroadcastTimeoutMs, &answer);
}
