// The broadcast that tells every top-level window a printer's settings changed.
#include "accessors.h"

// WM_DEVMODECHANGE goes to HWND_BROADCAST with the record's address as parameter, through the
// window manager's non-blocking send (a window of another thread that does not answer must
// not hold the caller). Until the layer has a window manager there is nobody to tell.
void ChangeEnvironment(MCB *, CDEVMODE *) {}
