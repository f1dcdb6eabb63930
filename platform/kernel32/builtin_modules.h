// Built-in pseudo-modules: system libraries that the layer itself supplies (KERNEL32,
// spoolss.dll, COMPSTUI.DLL, WINMM.DLL ...). A name registered here is what LoadLibraryW and
// GetModuleHandleW answer for it; GetProcAddress looks in its table of exports. A name not
// registered is simply absent, so loading it fails cleanly.
#pragma once

#include <windef.h>

#include <cstddef>

namespace plat {

struct BuiltinExport {
  const char *name;
  FARPROC address;
};

// Registers (or extends, when the name is already known) a built-in module. `name` is its file
// name ("WINMM.DLL"), matched without case and with ".DLL" implied. `resources`, when not NULL,
// is a resource container (core/rsrc_format.h) that stays valid for the process, e.g. one
// compiled by varko_rc with --symbol. Safe to call from static initialisers.
void register_builtin_module(const char *name, const BuiltinExport *exports, size_t count,
                             const BYTE *resources = nullptr);

// Convenience for a table: register_builtin_module("X.DLL", table).
template <size_t N>
void register_builtin_module(const char *name, const BuiltinExport (&exports)[N],
                             const BYTE *resources = nullptr) {
  register_builtin_module(name, exports, N, resources);
}

}  // namespace plat
