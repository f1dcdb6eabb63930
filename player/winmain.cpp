// Program entry of the journal player. Until the player plays journals, it takes its command
// line and does its clean-up: with -d the journal it was given is deleted, so no journal stays
// behind.
#include <windows.h>

#include "cmdline.h"

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdline, int) {
  JNLCOMMANDLINE options;
  // The journal is deleted with -d even when the rest of the line is not accepted.
  ProcessJnlCommandLine(cmdline, &options);
  CleanUpJournal(options);
  return 0;
}
