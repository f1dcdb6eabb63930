// Reading a module file's ELF headers without loading it: the resource container in section
// ".varko_rsrc" (for LOAD_LIBRARY_AS_DATAFILE and for the program itself), and the check that
// a file is a shared library dlopen may take. The file is outside input: every offset, count
// and size is checked against the file before it is used.
#include <windows.h>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel32/module_internal.h"

namespace plat {
namespace {

constexpr uint64_t kMaxSectionBytes = 64u << 20;  // no module carries more resources
constexpr uint64_t kMaxTableBytes = 16u << 20;

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
constexpr Elf64_Half kMachine = EM_NONE;
#endif

class File {
 public:
  explicit File(const std::string &path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = uint64_t(st.st_size);
    else if (fd_ >= 0) regular_ = false;
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }
  bool regular() const { return regular_; }
  uint64_t size() const { return size_; }
  // Reads exactly n bytes at off, false when any of them lies outside the file.
  bool read(uint64_t off, void *buf, uint64_t n) const {
    if (off > size_ || n > size_ - off) return false;
    char *p = static_cast<char *>(buf);
    while (n > 0) {
      ssize_t r = ::pread(fd_, p, size_t(n), off_t(off));
      if (r <= 0) return false;
      p += r;
      off += uint64_t(r);
      n -= uint64_t(r);
    }
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  bool regular_ = true;
};

bool read_header(const File &f, Elf64_Ehdr &eh) {
  if (!f.read(0, &eh, sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return false;
  return eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_ident[EI_DATA] == ELFDATA2LSB &&
         eh.e_ident[EI_VERSION] == EV_CURRENT;
}

}  // namespace

bool read_elf_resources(const std::string &posix_path, std::vector<BYTE> &out, DWORD *error) {
  out.clear();
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return false;
  };
  File f(posix_path);
  if (!f.open()) return fail(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  if (!f.regular()) return fail(ERROR_ACCESS_DENIED);
  Elf64_Ehdr eh;
  if (!read_header(f, eh)) return fail(ERROR_BAD_EXE_FORMAT);
  if (eh.e_shoff == 0 || eh.e_shnum == 0) return true;  // no section table: no resources
  if (eh.e_shentsize != sizeof(Elf64_Shdr)) return fail(ERROR_BAD_EXE_FORMAT);
  uint64_t table_bytes = uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr);
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  if (!f.read(eh.e_shoff, sh.data(), table_bytes)) return fail(ERROR_BAD_EXE_FORMAT);
  if (eh.e_shstrndx == SHN_UNDEF || eh.e_shstrndx >= eh.e_shnum) return true;
  const Elf64_Shdr &strs = sh[eh.e_shstrndx];
  if (strs.sh_type == SHT_NOBITS || strs.sh_size == 0 || strs.sh_size > kMaxTableBytes)
    return fail(ERROR_BAD_EXE_FORMAT);
  std::vector<char> names(strs.sh_size);
  if (!f.read(strs.sh_offset, names.data(), strs.sh_size)) return fail(ERROR_BAD_EXE_FORMAT);

  static const char kName[] = PLATFORM_RESOURCE_SECTION;
  for (const Elf64_Shdr &s : sh) {
    if (s.sh_name >= names.size() || names.size() - s.sh_name < sizeof kName) continue;
    if (std::memcmp(&names[s.sh_name], kName, sizeof kName) != 0) continue;
    if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxSectionBytes) return fail(ERROR_BAD_EXE_FORMAT);
    out.resize(s.sh_size);
    if (!f.read(s.sh_offset, out.data(), s.sh_size)) {
      out.clear();
      return fail(ERROR_BAD_EXE_FORMAT);
    }
    return true;
  }
  return true;
}

bool elf_is_loadable_library(const std::string &posix_path) {
  File f(posix_path);
  if (!f.open() || !f.regular()) return false;
  Elf64_Ehdr eh;
  if (!read_header(f, eh)) return false;
  if (eh.e_type != ET_DYN || eh.e_machine != kMachine) return false;
  if (eh.e_phnum == 0 || eh.e_phentsize != sizeof(Elf64_Phdr)) return false;
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  if (!f.read(eh.e_phoff, ph.data(), uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr))) return false;
  for (const Elf64_Phdr &p : ph) {
    if (p.p_type == PT_INTERP) return false;  // a program, not a library
    if (p.p_type != PT_DYNAMIC) continue;
    if (p.p_filesz > kMaxTableBytes) return false;
    std::vector<Elf64_Dyn> dyn(size_t(p.p_filesz / sizeof(Elf64_Dyn)));
    if (!f.read(p.p_offset, dyn.data(), dyn.size() * sizeof(Elf64_Dyn))) return false;
    for (const Elf64_Dyn &d : dyn) {
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_FLAGS_1 && (d.d_un.d_val & DF_1_PIE)) return false;
    }
  }
  return true;
}

}  // namespace plat
