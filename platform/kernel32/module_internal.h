// The loader's view of one module and of its table, shared by the loader, the resource
// functions and the string-table reader. Other areas use module_table.h and builtin_modules.h.
#pragma once

#include <platform_module.h>
#include <windef.h>

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/handles.h"
#include "kernel32/builtin_modules.h"

namespace plat {

enum class ModuleKind { Program, Library, DataFile, Builtin };

struct Module : Object {
  ObjectKind kind() const override { return ObjectKind::Module; }
  bool on_close() override { return false; }

  ModuleKind mkind = ModuleKind::Library;
  HMODULE handle = nullptr;
  std::string posix_path;   // absolute; empty for built-in modules
  std::u16string file_name;  // last path component (built-in: the registered name)
  dev_t dev = 0;
  ino_t ino = 0;
  void *dl = nullptr;        // dlopen handle of a library
  const PLATFORM_MODULE *desc = nullptr;
  std::vector<BuiltinExport> exports;  // built-in modules
  std::vector<BYTE> file_rsrc;         // container read from the file (data files, program)
  const BYTE *rsrc = nullptr;          // the container, or NULL
  size_t rsrc_limit = 0;               // bytes known readable at rsrc (0: trust its header)
  long refs = 0;
  unsigned long long instance = 0;     // distinguishes loads of the same file over time
  bool attached = false;
  bool detached = false;
  bool unloading = false;
  std::map<uint32_t, HANDLE> rsrc_handles;  // HRSRC per container entry, made on demand
};

// The loader lock: recursive, held while entry points run, so that they can load and free
// other modules from inside attach and detach.
std::recursive_mutex &loader_lock();

// The module behind a handle (NULL means the program), or nullptr.
std::shared_ptr<Module> module_get(HMODULE h);
// The program's module, entered on first use from /proc/self/exe when the program entry has
// not registered it.
std::shared_ptr<Module> module_program();
// Built-in module by file name ("KERNEL32" or "kernel32.dll"), or nullptr.
std::shared_ptr<Module> builtin_find(const std::u16string &name);
// Enters a module into the handle table and the load-order list.
void module_add(const std::shared_ptr<Module> &m);
// Takes a module out of the handle table and the list, with its resource handles.
void module_remove(const std::shared_ptr<Module> &m);
// Loaded modules (not built-in), in load order.
std::vector<std::shared_ptr<Module>> module_list();

// Reads the resource container of a module file from its ELF section headers without loading
// it. True with `out` empty when the file is an ELF object without resources; false with
// *error (ERROR_BAD_EXE_FORMAT, ERROR_FILE_NOT_FOUND ...) when it is no usable ELF file.
bool read_elf_resources(const std::string &posix_path, std::vector<BYTE> &out, DWORD *error);
// True when the file is an ELF shared library of this machine that dlopen may take: a
// position-independent executable or an object of another machine is refused before any of
// its code could run.
bool elf_is_loadable_library(const std::string &posix_path);

// Normalises a bare module name as the system does: ".DLL" is implied when the name has no
// extension, and a trailing dot means "no extension".
std::u16string module_bare_name(const std::u16string &name);

// ANSI (active code page) conversions for the A forms.
std::u16string ansi_to_wide(const char *s);
std::string wide_to_ansi(const std::u16string &s);

// Frees the locks of the critical sections that lie in [begin, end) (a module's image that is
// about to be unmapped); the number freed.
size_t release_sections_in(const void *begin, const void *end);

}  // namespace plat
