// The broadcast that tells every top-level window a printer's settings changed.
#include "accessors.h"

// WM_DEVMODECHANGE goes to HWND_BROADCAST with the record's address as parameter, through the
// window manager's send with a time-out that gives up on a window that does not answer
// (SendMessageTimeoutW, SMTO_ABORTIFHUNG), so a window of another thread never holds the
// caller. The platform layer has no window manager yet, so there is nobody to tell and the
// function does nothing; this is the one place the broadcast goes when it has one.
void ChangeEnvironment(MCB *, CDEVMODE *) {}
