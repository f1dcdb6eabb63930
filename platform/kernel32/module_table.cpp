// The table of modules: the loader lock, the load-order list of loaded modules, lookup by
// handle, and the program's own module (plat::module_register_program).
#include "kernel32/module_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/handles.h"
#include "core/text.h"
#include "kernel32/module_internal.h"

namespace plat {
namespace {

struct Table {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<Module>> loaded;  // load order
  std::shared_ptr<Module> program;
};

Table &table() {
  static Table *t = new Table;  // never destroyed: modules are detached during exit
  return *t;
}

std::string self_exe() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

std::u16string last_component(const std::string &posix) {
  size_t k = posix.rfind('/');
  return from_utf8(k == std::string::npos ? posix : posix.substr(k + 1));
}

void set_program_resources(Module &m, const PLATFORM_MODULE *desc) {
  m.desc = desc && desc->magic == PLATFORM_MODULE_MAGIC ? desc : nullptr;
  m.file_rsrc.clear();
  m.rsrc = nullptr;
  m.rsrc_limit = 0;
  if (m.desc && m.desc->resources) {
    m.rsrc = m.desc->resources;
    return;
  }
  // Without a descriptor the program's container is read from its own file.
  DWORD err = 0;
  if (!m.posix_path.empty() && read_elf_resources(m.posix_path, m.file_rsrc, &err) &&
      !m.file_rsrc.empty()) {
    m.rsrc = m.file_rsrc.data();
    m.rsrc_limit = m.file_rsrc.size();
  }
}

}  // namespace

std::recursive_mutex &loader_lock() { return table().lock; }

void module_add(const std::shared_ptr<Module> &m) {
  Table &t = table();
  std::lock_guard<std::recursive_mutex> g(t.lock);
  m->handle = static_cast<HMODULE>(handle_insert(m));
  if (m->mkind != ModuleKind::Builtin && m->mkind != ModuleKind::Program) t.loaded.push_back(m);
}

void module_remove(const std::shared_ptr<Module> &m) {
  Table &t = table();
  std::lock_guard<std::recursive_mutex> g(t.lock);
  for (auto &e : m->rsrc_handles) handle_remove(e.second);
  m->rsrc_handles.clear();
  handle_remove(m->handle);
  t.loaded.erase(std::remove(t.loaded.begin(), t.loaded.end(), m), t.loaded.end());
}

std::vector<std::shared_ptr<Module>> module_list() {
  Table &t = table();
  std::lock_guard<std::recursive_mutex> g(t.lock);
  return t.loaded;
}

std::shared_ptr<Module> module_program() {
  Table &t = table();
  std::lock_guard<std::recursive_mutex> g(t.lock);
  if (!t.program) {
    auto m = std::make_shared<Module>();
    m->mkind = ModuleKind::Program;
    m->posix_path = self_exe();
    m->file_name = last_component(m->posix_path);
    struct stat st;
    if (::stat(m->posix_path.c_str(), &st) == 0) {
      m->dev = st.st_dev;
      m->ino = st.st_ino;
    }
    m->refs = 1;
    m->attached = true;
    set_program_resources(*m, nullptr);
    module_add(m);
    t.program = m;
  }
  return t.program;
}

std::shared_ptr<Module> module_get(HMODULE h) {
  if (!h) return module_program();
  return handle_get_as<Module>(h, ObjectKind::Module);
}

HMODULE module_register_program(const std::string &posix_path, const PLATFORM_MODULE *desc) {
  Table &t = table();
  std::lock_guard<std::recursive_mutex> g(t.lock);
  auto m = module_program();  // keeps the handle a lazy first use may already have given out
  if (!posix_path.empty() && posix_path != m->posix_path) {
    m->posix_path = posix_path;
    m->file_name = last_component(posix_path);
    struct stat st;
    if (::stat(posix_path.c_str(), &st) == 0) {
      m->dev = st.st_dev;
      m->ino = st.st_ino;
    }
  }
  set_program_resources(*m, desc);
  return m->handle;
}

}  // namespace plat
