// The brush-pattern state a device context remembers (see brush.h).
#pragma once

#include <windows.h>

struct BRUSHSTATE {
  LONG lReserved;  // laid out by the brush patterns
};
