// Resource functions over a module carrying a compiled script: lookup by id, by string and
// by "#id", names and types without case, loading and sizes, enumeration, the string table
// reader, and malformed containers read from module files loaded as data.
#include <machine_test.h>
#include <windows.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plattest::MachineTest;

std::string module_path(const char *file) { return std::string(LDRTEST_DIR) + "/" + file; }
std::u16string win(const std::string &posix) { return plattest::MapToWindows(posix); }

uint32_t rd32(const BYTE *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

class ResourcesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    module_ = LoadLibraryW(win(module_path("LDRRES.DLL")).c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    MachineTest::TearDown();
  }
  std::vector<BYTE> resource(LPCWSTR name, LPCWSTR type) {
    HRSRC r = FindResourceW(module_, name, type);
    if (!r) return {};
    const BYTE *p = static_cast<const BYTE *>(LockResource(LoadResource(module_, r)));
    return std::vector<BYTE>(p, p + SizeofResource(module_, r));
  }
  HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, FindsByIdStringAndHashNumberWithoutCase) {
  HRSRC about = FindResourceW(module_, u"AboutBox", RT_DIALOG);
  ASSERT_NE(about, nullptr);
  struct Alias {
    LPCWSTR name, type;
  } aliases[] = {{u"ABOUTBOX", RT_DIALOG}, {u"aboutbox", u"#5"}};
  for (auto &a : aliases) EXPECT_EQ(FindResourceW(module_, a.name, a.type), about);
  HRSRC page = FindResourceW(module_, MAKEINTRESOURCEW(200), RT_DIALOG);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(FindResourceW(module_, u"#200", RT_DIALOG), page);
  EXPECT_EQ(FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(200), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
            page);
  EXPECT_NE(about, page);
  // A named custom type: name and type both compare without case.
  auto meta = resource(u"PFaceUpLE", u"metafile");
  EXPECT_EQ(meta, (std::vector<BYTE>{'M', 'E', 'T', 'A', 1, 0, 2, 0, 0, 0}));
  EXPECT_EQ(resource(MAKEINTRESOURCEW(7), RT_RCDATA), (std::vector<BYTE>{0x34, 0x12}));
}

TEST_F(ResourcesTest, LoadedBytesAreTheStandardLayouts) {
  auto dlg = resource(u"AboutBox", RT_DIALOG);
  ASSERT_GE(dlg.size(), 18u);
  EXPECT_EQ(rd32(dlg.data()), 0x80C80040u);  // STYLE | WS_CAPTION | DS_SETFONT
  EXPECT_EQ(dlg[8], 2);                        // two controls
  auto ex = resource(MAKEINTRESOURCEW(200), RT_DIALOG);
  ASSERT_GE(ex.size(), 4u);
  EXPECT_EQ(ex[0] | (ex[1] << 8), 1);
  EXPECT_EQ(ex[2] | (ex[3] << 8), 0xFFFF);
  auto ver = resource(MAKEINTRESOURCEW(1), RT_VERSION);
  ASSERT_GE(ver.size(), 92u);
  EXPECT_EQ(ver[0] | (ver[1] << 8), int(ver.size()));
  EXPECT_EQ(rd32(ver.data() + 40), 0xFEEF04BDu);
  EXPECT_EQ(rd32(ver.data() + 48), 0x00050000u);
  EXPECT_EQ(rd32(ver.data() + 52), (2195u << 16) | 1u);
  // The bytes stay where they are while the module is loaded.
  HRSRC r = FindResourceW(module_, u"AboutBox", RT_DIALOG);
  EXPECT_EQ(LoadResource(module_, r), LoadResource(module_, r));
  EXPECT_EQ(FreeResource(LoadResource(module_, r)), FALSE);
}

TEST_F(ResourcesTest, MissingResourcesGiveTheDocumentedErrors) {
  struct Case {
    LPCWSTR name, type;
    DWORD error;
  } cases[] = {
      {MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(256), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {MAKEINTRESOURCEW(999), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {u"NoSuchDialog", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {u"PFACEUPLE", u"METAFILES", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"#12x", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  HMODULE a = LoadLibraryW(win(module_path("LDRTESTA.DLL")).c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FindResourceW(a, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
  FreeLibrary(a);
  EXPECT_EQ(LoadResource(module_, reinterpret_cast<HRSRC>(uintptr_t(0x7777770))), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ResourcesTest, ResourceHandlesDieWithTheirModule) {
  HRSRC r = FindResourceW(module_, u"AboutBox", RT_DIALOG);
  ASSERT_NE(r, nullptr);
  FreeLibrary(module_);
  module_ = nullptr;
  EXPECT_EQ(SizeofResource(nullptr, r), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ResourcesTest, StringBlocksExistExactlyWhenOneOfTheirStringsDoes) {
  struct Case {
    UINT block;
    bool present;
  } cases[] = {{1, true}, {2, true}, {3, false}, {19, true}, {20, false}};
  for (auto &c : cases)
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(c.block), RT_STRING) != nullptr, c.present) << c.block;
}

TEST_F(ResourcesTest, LoadStringCopiesTruncatesAndPoints) {
  WCHAR buf[64];
  EXPECT_EQ(LoadStringW(module_, 1, buf, 64), 12);
  EXPECT_EQ(std::u16string(buf), u"Hello, world");
  EXPECT_EQ(LoadStringW(module_, 17, buf, 32), 18);
  EXPECT_EQ(std::u16string(buf), u"Trailing blanks   ");
  EXPECT_EQ(LoadStringW(module_, 300, buf, 64), 32);
  EXPECT_EQ(std::u16string(buf), u"A string of block nineteen: caf\u00e9");
  // At most n-1 units and a terminator.
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(LoadStringW(module_, 1, buf, 6), 5);
  EXPECT_EQ(std::u16string(buf), u"Hello");
  EXPECT_EQ(buf[6], u'#');
  EXPECT_EQ(LoadStringW(module_, 1, buf, 1), 0);
  EXPECT_EQ(buf[0], 0);
  // Size 0: a read-only pointer to the string itself, not terminated.
  const WCHAR *p = nullptr;
  EXPECT_EQ(LoadStringW(module_, 1, reinterpret_cast<LPWSTR>(&p), 0), 12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(p, 12), u"Hello, world");
  // Missing strings: in an existing block and in a missing one.
  for (UINT id : {2u, 18u, 40u, 5000u}) {
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module_, id, buf, 64), 0) << id;
    EXPECT_NE(GetLastError(), 0u);
  }
  char abuf[64];
  EXPECT_EQ(LoadStringA(module_, 300, abuf, 64), 32);
  EXPECT_EQ(std::string(abuf), "A string of block nineteen: caf\xe9");
  EXPECT_EQ(LoadStringA(module_, 1, abuf, 4), 3);
  EXPECT_EQ(std::string(abuf), "Hel");
}

BOOL CALLBACK collect_names(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto *out = reinterpret_cast<std::vector<std::u16string> *>(param);
  out->push_back(IS_INTRESOURCE(name) ? u"#" + std::u16string(1, char16_t(u'0' + LOWORD(name) / 100)) +
                                            char16_t(u'0' + LOWORD(name) / 10 % 10) + char16_t(u'0' + LOWORD(name) % 10)
                                      : std::u16string(name));
  return TRUE;
}

BOOL CALLBACK stop_at_first(HMODULE, LPCWSTR, LPWSTR, LONG_PTR param) {
  ++*reinterpret_cast<int *>(param);
  return FALSE;
}

BOOL CALLBACK collect_types(HMODULE, LPWSTR type, LONG_PTR param) {
  auto *out = reinterpret_cast<std::set<std::u16string> *>(param);
  out->insert(IS_INTRESOURCE(type) ? std::u16string(1, char16_t(u'A' + LOWORD(type))) : std::u16string(type));
  return TRUE;
}

TEST_F(ResourcesTest, EnumeratesNamesAndTypes) {
  std::vector<std::u16string> names;
  ASSERT_TRUE(EnumResourceNamesW(module_, RT_DIALOG, collect_names, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"AboutBox", u"#200"}));
  names.clear();
  ASSERT_TRUE(EnumResourceNamesW(module_, u"Metafile", collect_names, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"PFACEUPLE"}));
  int calls = 0;
  EXPECT_FALSE(EnumResourceNamesW(module_, RT_DIALOG, stop_at_first, reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(EnumResourceNamesW(module_, MAKEINTRESOURCEW(256), collect_names, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
  std::set<std::u16string> types;
  ASSERT_TRUE(EnumResourceTypesW(module_, collect_types, reinterpret_cast<LONG_PTR>(&types)));
  std::set<std::u16string> want = {std::u16string(1, char16_t(u'A' + 4)),  std::u16string(1, char16_t(u'A' + 5)),
                                   std::u16string(1, char16_t(u'A' + 6)),  std::u16string(1, char16_t(u'A' + 10)),
                                   std::u16string(1, char16_t(u'A' + 16)), u"METAFILE"};
  EXPECT_EQ(types, want);
}

// --- malformed containers in module files read as data ---

struct Section {
  size_t offset = 0, size = 0;
};

Section find_rsrc_section(const std::string &file) {
  Section s;
  if (file.size() < sizeof(Elf64_Ehdr)) return s;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  std::memcpy(sh.data(), file.data() + eh.e_shoff, sh.size() * sizeof(Elf64_Shdr));
  const char *names = file.data() + sh[eh.e_shstrndx].sh_offset;
  for (auto &h : sh)
    if (std::strcmp(names + h.sh_name, ".varko_rsrc") == 0) {
      s.offset = h.sh_offset;
      s.size = h.sh_size;
    }
  return s;
}

class MalformedContainerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::ifstream in(module_path("LDRRES.DLL"), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    image_ = ss.str();
    sec_ = find_rsrc_section(image_);
    ASSERT_GT(sec_.size, 16u);
    ASSERT_EQ(image_.compare(sec_.offset, 4, "VRSC"), 0);
  }
  // Loads `bytes` as a data file and exercises every reader; none of it may crash.
  void exercise(const std::string &bytes) {
    std::string path = root() + "/BROKEN.DLL";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    HMODULE h = LoadLibraryExW(win(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!h) {
      EXPECT_NE(GetLastError(), 0u);
      return;
    }
    WCHAR buf[64];
    for (UINT id : {1u, 17u, 300u}) LoadStringW(h, id, buf, 64);
    const WCHAR *p = nullptr;
    LoadStringW(h, 1, reinterpret_cast<LPWSTR>(&p), 0);
    LPCWSTR types[] = {RT_DIALOG, RT_STRING, RT_VERSION, u"METAFILE", RT_RCDATA};
    LPCWSTR names[] = {MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(200), u"AboutBox", u"PFACEUPLE"};
    for (LPCWSTR t : types) {
      for (LPCWSTR n : names) {
        if (HRSRC r = FindResourceW(h, n, t)) {
          const BYTE *d = static_cast<const BYTE *>(LockResource(LoadResource(h, r)));
          DWORD size = SizeofResource(h, r);
          unsigned sum = 0;
          for (DWORD i = 0; i < size; ++i) sum += d[i];  // every byte it claims is readable
          (void)sum;
        }
      }
      EnumResourceNamesW(h, t, [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR) -> BOOL { return TRUE; }, 0);
    }
    EnumResourceTypesW(h, [](HMODULE, LPWSTR, LONG_PTR) -> BOOL { return TRUE; }, 0);
    EXPECT_TRUE(FreeLibrary(h));
  }
  void put32(std::string &s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); }
  std::string image_;
  Section sec_;
};

TEST_F(MalformedContainerTest, IntactFileReadsBack) {
  std::string path = root() + "/COPY.DLL";
  std::ofstream(path, std::ios::binary) << image_;
  HMODULE h = LoadLibraryExW(win(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(h, nullptr);
  WCHAR buf[64];
  EXPECT_EQ(LoadStringW(h, 1, buf, 64), 12);
  FreeLibrary(h);
}

TEST_F(MalformedContainerTest, BadHeadersAndOffsetsDoNotCrash) {
  size_t c = sec_.offset;
  uint32_t count = rd32(reinterpret_cast<const BYTE *>(&image_[c + 8]));
  ASSERT_GT(count, 0u);
  struct Edit {
    size_t at;
    uint32_t value;
  } edits[] = {
      {c + 4, 0xFFFFFFF0u},             // total size beyond the section
      {c + 4, 8},                       // total size below the header
      {c + 8, 0x7FFFFFFFu},             // entry count beyond the container
      {c + 16 + 4, 0xFFFFFFFEu},        // type name offset beyond it
      {c + 16 + 12, 17},                // odd name offset
      {c + 16 + 20, 0xFFFFFFF0u},       // data offset beyond it
      {c + 16 + 24, 0x7FFFFFFFu},       // data size beyond it
      {c + 16 + 28 * (count - 1) + 20, uint32_t(sec_.size - 2)},
  };
  for (auto &e : edits) {
    std::string s = image_;
    put32(s, e.at, e.value);
    exercise(s);
  }
  // A name offset that points at the last unit of the container, which is not a terminator.
  std::string s = image_;
  uint32_t total = rd32(reinterpret_cast<const BYTE *>(&s[c + 4]));
  s[c + total - 2] = 'X';
  s[c + total - 1] = 0;
  put32(s, c + 16 + 12, total - 2);
  exercise(s);
}

TEST_F(MalformedContainerTest, TruncatedFilesAndBrokenSectionTablesDoNotCrash) {
  for (size_t cut : {size_t(0), size_t(3), size_t(40), sec_.offset + 10, sec_.offset + sec_.size / 2,
                     image_.size() - 1})
    exercise(image_.substr(0, cut));
  Elf64_Ehdr eh;
  std::memcpy(&eh, image_.data(), sizeof eh);
  struct Edit {
    size_t at, width;
    uint64_t value;
  } edits[] = {
      {offsetof(Elf64_Ehdr, e_shoff), 8, 0xFFFFFFFFFFFF0000ull},
      {offsetof(Elf64_Ehdr, e_shoff), 8, image_.size() - 10},
      {offsetof(Elf64_Ehdr, e_shnum), 2, 0xFFFF},
      {offsetof(Elf64_Ehdr, e_shstrndx), 2, 0xFFFE},
      {offsetof(Elf64_Ehdr, e_shentsize), 2, 12},
      {size_t(eh.e_shoff + eh.e_shstrndx * sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_size)), 8, 0xFFFFFFFFFFull},
      {size_t(eh.e_shoff + eh.e_shstrndx * sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_offset)), 8, image_.size()},
  };
  for (auto &e : edits) {
    std::string s = image_;
    std::memcpy(&s[e.at], &e.value, e.width);
    exercise(s);
  }
}

TEST_F(MalformedContainerTest, EveryDirectoryByteFlippedDoesNotCrash) {
  uint32_t count = rd32(reinterpret_cast<const BYTE *>(&image_[sec_.offset + 8]));
  size_t dir_bytes = 16 + size_t(count) * 28;
  for (size_t i = 0; i < dir_bytes && i < sec_.size; ++i) {
    std::string s = image_;
    s[sec_.offset + i] = char(s[sec_.offset + i] ^ 0xA5);
    exercise(s);
  }
}

}  // namespace
