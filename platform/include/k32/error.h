// Per-thread last error, debug output and error-mode calls.
#pragma once

#include "../windef.h"

WINBASEAPI DWORD WINAPI GetLastError(void);
WINBASEAPI void WINAPI SetLastError(DWORD code);
