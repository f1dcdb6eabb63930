// The HP-GL/2 state a device context remembers, so that each command is sent only when its
// value changes (see vector.h).
#pragma once

#include <windows.h>

struct VECTORSTATE {
  LONG lReserved;  // laid out by the vector graphics
};
