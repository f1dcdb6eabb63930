// The registry of built-in pseudo-modules and the KERNEL32 module itself. Later areas of the
// layer add theirs (spoolss.dll, COMPSTUI.DLL, WINMM.DLL ...) with register_builtin_module.
// Anything not registered, "HHCTRL.OCX" for one, is absent and fails to load.
#include "kernel32/builtin_modules.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "core/text.h"
#include "kernel32/module_internal.h"

namespace plat {
namespace {

std::vector<std::shared_ptr<Module>> &builtins() {
  static auto *v = new std::vector<std::shared_ptr<Module>>;  // lives through exit
  return *v;
}

}  // namespace

std::u16string module_bare_name(const std::u16string &name) {
  std::u16string n = name;
  if (!n.empty() && n.back() == u'.') {
    n.pop_back();  // "NAME." asks for a file without extension
    return n;
  }
  if (n.find(u'.') == std::u16string::npos) n += u".DLL";
  return n;
}

void register_builtin_module(const char *name, const BuiltinExport *exports, size_t count,
                             const BYTE *resources) {
  std::lock_guard<std::recursive_mutex> g(loader_lock());
  std::u16string wname = module_bare_name(from_utf8(name, std::strlen(name)));
  std::shared_ptr<Module> m;
  for (auto &b : builtins())
    if (iequals(b->file_name, wname)) m = b;
  if (!m) {
    m = std::make_shared<Module>();
    m->mkind = ModuleKind::Builtin;
    m->file_name = wname;
    m->refs = 1;
    m->attached = true;
    module_add(m);
    builtins().push_back(m);
  }
  for (size_t i = 0; i < count; ++i) m->exports.push_back(exports[i]);
  if (resources) m->rsrc = resources;
}

std::shared_ptr<Module> builtin_find(const std::u16string &name) {
  std::lock_guard<std::recursive_mutex> g(loader_lock());
  std::u16string wname = module_bare_name(name);
  for (auto &b : builtins())
    if (iequals(b->file_name, wname)) return b;
  return nullptr;
}

namespace {

#define K32_EXPORT(f) {#f, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&f))}
// The kernel functions a module may look up at run time. CreateActCtxW is deliberately not
// here: callers then fall back to the behaviour of the target system version.
const BuiltinExport kKernel32[] = {
    K32_EXPORT(GetLastError),       K32_EXPORT(SetLastError),
    K32_EXPORT(CloseHandle),        K32_EXPORT(LoadLibraryW),
    K32_EXPORT(LoadLibraryA),       K32_EXPORT(LoadLibraryExW),
    K32_EXPORT(FreeLibrary),        K32_EXPORT(GetProcAddress),
    K32_EXPORT(GetModuleHandleW),   K32_EXPORT(GetModuleHandleA),
    K32_EXPORT(GetModuleFileNameW), K32_EXPORT(GetModuleFileNameA),
    K32_EXPORT(FindResourceW),      K32_EXPORT(FindResourceExW),
    K32_EXPORT(LoadResource),       K32_EXPORT(LockResource),
    K32_EXPORT(SizeofResource),     K32_EXPORT(DisableThreadLibraryCalls),
};
#undef K32_EXPORT

struct Kernel32Registrar {
  Kernel32Registrar() { register_builtin_module("KERNEL32.DLL", kKernel32); }
} g_kernel32;

}  // namespace

}  // namespace plat
