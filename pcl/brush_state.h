// The brush-pattern state a device context remembers (see brush.h): the hatch cache, whose
// 32 slots hold the hatch brushes downloaded in the current job as patterns 256 to 287.
#pragma once

#include <windows.h>

// One slot of the hatch cache: the brush's first and last palette colours and its hatch index.
struct HATCHSLOT {
  ULONG ulFirst;
  ULONG ulLast;
  ULONG iHatch;
};

struct BRUSHSTATE {
  HATCHSLOT aHatch[32];  // PATTERN_HATCH_SLOTS
  ULONG flHatchValid;    // bit n: slot n holds a downloaded hatch
  WORD iNextHatch;       // the slot the next new hatch takes (round robin)
  WORD wReserved;
};
