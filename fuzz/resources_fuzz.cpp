// Module resources and version blocks of a file loaded as a data file: the input is the
// resource section (wrapped here into the smallest ELF file that carries it) or, when its first
// byte says so, a whole file. Every resource is enumerated, found, loaded and read; strings
// are loaded into buffers of several sizes; the version block is read and queried.
#include <elf.h>
#include <platform_test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform_module.h"

namespace {

std::vector<uint8_t> WrapInElf(const std::vector<uint8_t> &section) {
  static const char kNames[] = "\0" PLATFORM_RESOURCE_SECTION "\0.shstrtab";
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_DYN;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof eh;
  eh.e_shentsize = sizeof(Elf64_Shdr);
  eh.e_shnum = 3;
  eh.e_shstrndx = 2;
  const uint64_t namesAt = sizeof eh, dataAt = namesAt + sizeof kNames;
  eh.e_shoff = dataAt + section.size();
  Elf64_Shdr sh[3]{};
  sh[1].sh_name = 1;
  sh[1].sh_type = SHT_PROGBITS;
  sh[1].sh_offset = dataAt;
  sh[1].sh_size = section.size();
  sh[2].sh_name = 1 + sizeof PLATFORM_RESOURCE_SECTION;
  sh[2].sh_type = SHT_STRTAB;
  sh[2].sh_offset = namesAt;
  sh[2].sh_size = sizeof kNames;
  std::vector<uint8_t> out(reinterpret_cast<const uint8_t *>(&eh), reinterpret_cast<const uint8_t *>(&eh) + sizeof eh);
  out.insert(out.end(), kNames, kNames + sizeof kNames);
  out.insert(out.end(), section.begin(), section.end());
  out.insert(out.end(), reinterpret_cast<const uint8_t *>(sh), reinterpret_cast<const uint8_t *>(sh) + sizeof sh);
  return out;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR) {
  if (HRSRC r = FindResourceW(module, name, type)) {
    const DWORD size = SizeofResource(module, r);
    HGLOBAL g = LoadResource(module, r);
    const auto *p = static_cast<const volatile uint8_t *>(LockResource(g));
    uint8_t sum = 0;
    for (DWORD i = 0; p && i < size; ++i) sum = uint8_t(sum + p[i]);
    (void)sum;
  }
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR) {
  EnumResourceNamesW(module, type, OnName, 0);
  return TRUE;
}

// The resource section of a built module ("" when it has none).
std::vector<uint8_t> SectionOf(const std::vector<uint8_t> &f) {
  Elf64_Ehdr eh;
  if (f.size() < sizeof eh) return {};
  std::memcpy(&eh, f.data(), sizeof eh);
  if (eh.e_shoff > f.size() || (f.size() - eh.e_shoff) / sizeof(Elf64_Shdr) < eh.e_shnum || eh.e_shstrndx >= eh.e_shnum)
    return {};
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  std::memcpy(sh.data(), f.data() + eh.e_shoff, sh.size() * sizeof(Elf64_Shdr));
  const Elf64_Shdr &names = sh[eh.e_shstrndx];
  for (const Elf64_Shdr &s : sh) {
    if (names.sh_offset + s.sh_name + sizeof PLATFORM_RESOURCE_SECTION > f.size()) continue;
    if (std::memcmp(f.data() + names.sh_offset + s.sh_name, PLATFORM_RESOURCE_SECTION, sizeof PLATFORM_RESOURCE_SECTION))
      continue;
    if (s.sh_offset > f.size() || s.sh_size > f.size() - s.sh_offset) return {};
    return std::vector<uint8_t>(f.begin() + long(s.sh_offset), f.begin() + long(s.sh_offset + s.sh_size));
  }
  return {};
}

// Seeds: the resource sections of the package's modules (strings, dialogs, version blocks).
void WriteSeeds() {
  for (const char *m : {"VARKO5S.DLL", "VARKO5X.DLL", "VARKO5C.DLL", "VARKO5J.DLL", "VARKO5L.DLL"}) {
    std::vector<uint8_t> seed{0};
    const std::vector<uint8_t> section = SectionOf(fuzz::ReadBytes(fuzz::DriverDir() + "/" + m));
    if (section.empty()) continue;
    seed.insert(seed.end(), section.begin(), section.end());
    fuzz::WriteSeed(m, seed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::ScratchMachine();
  fuzz::SeedsAndExit(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  const uint8_t mode = in.get<uint8_t>();
  const std::vector<uint8_t> body = in.rest();
  const std::vector<uint8_t> file = (mode & 1) ? body : WrapInElf(body);
  const std::u16string path = u"C:\\module.dll";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(f, file.data(), DWORD(file.size()), &written, nullptr);
  CloseHandle(f);

  if (HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    EnumResourceTypesW(m, OnType, 0);
    for (UINT id : {0u, 1u, 2u, 100u, 1000u, 4096u, 65535u, UINT(mode) * 16}) {
      WCHAR text[300];
      LoadStringW(m, id, text, 300);
      LoadStringW(m, id, text, 1 + (mode >> 5));
      const WCHAR *direct = nullptr;
      LoadStringW(m, id, reinterpret_cast<LPWSTR>(&direct), 0);
      char narrow[300];
      LoadStringA(m, id, narrow, 1 + (mode >> 2));
    }
    FreeLibrary(m);
  }

  DWORD handle = 0;
  const DWORD infoSize = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (infoSize && infoSize < (1u << 20)) {
    std::vector<uint8_t> info(infoSize);
    if (GetFileVersionInfoW(path.c_str(), 0, (mode & 2) ? infoSize / 2 : infoSize, info.data())) {
      for (const char16_t *q : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904B0\\FileVersion",
                                u"\\StringFileInfo\\040904E4\\ProductName", u"\\StringFileInfo", u"\\\\\\"}) {
        void *value = nullptr;
        UINT len = 0;
        if (VerQueryValueW(info.data(), q, &value, &len) && value) {
          const auto *p = static_cast<const volatile uint8_t *>(value);
          for (UINT i = 0; i < len && i < 4096; ++i) (void)p[i];
        }
      }
    }
  }
  plattest::TakeDebugOutput();
  return 0;
}
