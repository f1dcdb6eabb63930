// The image state a device context remembers (see blit.h): whether the printer's source
// transparency is opaque, and the colour override of an image drawn with a brush.
#pragma once

#include <windows.h>

struct BLITSTATE {
  LONG fOpaqueSent;       // "\e*v1N" is in force on this page (a page begins transparent)
  ULONG ulOverrideColour; // the brush colour while PDEV_FLAG_BLIT_OVERRIDE is set
  ULONG ulOverrideRop;    // the ROP3 byte that override draws with
  LONG lReserved;
};
