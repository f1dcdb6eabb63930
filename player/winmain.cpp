// Program entry of the journal player: the wide command line goes to the player, and the exit
// code is its error word (0 printed, 1 failed, 2 cancelled).
#include <windows.h>

#include "player.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return RunPlayer(instance, GetCommandLineW());
}
