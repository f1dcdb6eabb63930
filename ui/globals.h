// The printer interface DLL's process-wide state: its module handle and what it sets up at
// process attach and releases at process detach.
#pragma once

#include <windows.h>

// Attach: keep the module, make it the model library's driver module, run the model's start
// hook. Detach: free every cached MCB with its modules, then the user paper store.
void UiProcessAttach(HINSTANCE module);
void UiProcessDetach();
HINSTANCE UiModule();
