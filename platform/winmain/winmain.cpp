// main() of the package's programs: enters the program as a module and calls its WinMain
// with the raw command-line tail, returning WinMain's answer as the exit code.
//
// As the real run-time's start-up does it: lpCmdLine is the 8-bit command line (in the active
// code page) after the program token, leading blanks skipped; a quoted program token ends at
// the next quote, an unquoted one at the first blank. nShowCmd is the show state the parent
// put in STARTUPINFO, else SW_SHOWDEFAULT.
#include <platform_module.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include "kernel32/module_table.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show);

// Generated from the program's export list; a program built without one has none.
extern "C" __attribute__((weak)) const PLATFORM_MODULE PlatformModuleDescriptor;

namespace {

constexpr int kShowDefault = 10;  // SW_SHOWDEFAULT

LPSTR command_tail(LPSTR line) {
  char *p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

std::string own_executable() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace

int main(int, char **) {
  GetCurrentThreadId();  // the program's first thread takes the primary thread's id
  HMODULE self = plat::module_register_program(own_executable(), &PlatformModuleDescriptor);
  STARTUPINFOA si;
  GetStartupInfoA(&si);
  int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : kShowDefault;
  int rc = WinMain(self, nullptr, command_tail(GetCommandLineA()), show);
  ExitProcess(UINT(rc));
}
