// A module the module table may name as an extra file to register: it appends "<name>
// attach", "<name> register" and "<name> detach" to the file named by EXTRA_MODULE_LOG, so a
// test sees which files a printer event loaded and registered. Built under three names.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#define EXTRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void Log(const char *what) {
  const char *path = std::getenv("EXTRA_MODULE_LOG");
  if (!path || !*path) return;
  if (FILE *f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", EXTRA_NAME, what);
    std::fclose(f);
  }
}
}  // namespace

EXTRA_EXPORT HRESULT WINAPI DllRegisterServer() {
  Log("register");
  return S_OK;
}

EXTRA_EXPORT BOOL WINAPI ExtraEntry(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Log("attach");
  if (reason == DLL_PROCESS_DETACH) Log("detach");
  return TRUE;
}
