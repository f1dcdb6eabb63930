// Entry and module-information export of the language module. Everything else the module
// offers is a resource looked up by id.
#include <windows.h>

namespace {

// The module's own handle, kept for the life of the process.
HINSTANCE g_module = nullptr;

// The module-information record the About box's Control and Shift view shows: a module line
// and a version line, ended by a null pointer. The module line is the one the driver kit's
// static library gives every module built with it.
const char *const kModuleInfo[] = {
    "Module: Printer interface DLL static library",
    "Version: Zorva PCL5e driver kit  PCL5 DDK: ER 3.6.2.3  Mini Driver Libraries: ER 3.0.0.8 Time Stamp: "
    "16:26:12 Nov  1 2002",
    nullptr,
};

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" __declspec(dllexport) const char *const *WINAPI ModuleInfo() { return kModuleInfo; }
