// Program entry of the journal player.
#include <windows.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show) { return 0; }
