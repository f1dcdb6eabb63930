// main() of the package's programs: enters the program as a module and calls its WinMain
// with the raw command-line tail, returning WinMain's answer as the exit code.
#include <windows.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show);

int main(int, char **) {
  return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), 1);
}
