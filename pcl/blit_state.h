// The image state a device context remembers (see blit.h).
#pragma once

#include <windows.h>

struct BLITSTATE {
  LONG lReserved;  // laid out by the blit hooks
};
